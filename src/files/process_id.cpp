#include "files/process_id.h"

#include <pthread.h>
#include <unistd.h>

namespace {

pid_t known_id = 0;

void ForgetInChild() { known_id = getpid(); }

}  // namespace

pid_t ProcessId() {
  if (known_id == 0) {
    // Registered once, before the first fork that could copy a stale id.
    pthread_atfork(nullptr, nullptr, ForgetInChild);
    known_id = getpid();
  }
  return known_id;
}

/*
 * Links nested runs through their stack frames: each saves the outer jump point and restores it on
 * either way out.
 */
#include "processes/abandon.h"

#include <csetjmp>

namespace {

std::jmp_buf* innermost = nullptr;

}  // namespace

bool RunAbandonable(void (*body)()) {
  std::jmp_buf here;
  std::jmp_buf* const outer = innermost;
  if (setjmp(here) != 0) {
    innermost = outer;
    return false;
  }
  innermost = &here;
  body();
  innermost = outer;
  return true;
}

void AbandonBody() {
  if (innermost != nullptr) std::longjmp(*innermost, 1);
}

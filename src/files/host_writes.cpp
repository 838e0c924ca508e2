/*
 * Repeats write until a whole block has reached the descriptor, and turns a failure into the DOS
 * code left in ErrorCode.
 */
#include "files/host_writes.h"

#include <unistd.h>

#include <cerrno>

#include "files/dos_path.h"
#include "files/error_code.h"

std::uint8_t WriteErrorFromHost(int host_errno) {
  // A write that moves nothing has met a full disk.
  return host_errno == 0 ? static_cast<std::uint8_t>(kErrShortWrite) : DosErrorFromHost(host_errno, "");
}

bool WriteWholeToHost(int fd, const void* bytes, std::size_t count) {
  ErrorCode = 0;
  const char* from = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t wrote = write(fd, from + done, count - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A return of 0 sets no errno, so an older value could still be there; 0 goes in its place.
      ErrorCode = WriteErrorFromHost(wrote < 0 ? errno : 0);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

/*
 * Gives picture readers one way to fetch bytes from memory or from a file, and a buffered stream
 * on top of it. ByteStream keeps a 64 KB window and refills it from its current position whenever
 * that lies outside, so a Seek costs nothing until the next read.
 */
#include "pack/picture_bytes.h"

#include <algorithm>
#include <cstring>

#include "files/error_code.h"

namespace {

constexpr std::size_t kWindow = 64 * 1024;

}  // namespace

std::size_t BytesInMemory::ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) {
  // Tested before the subtraction below, which is unsigned and would wrap for a position past the
  // end.
  if (position >= bytes_.size()) return 0;
  const std::size_t take = std::min<std::uint64_t>(count, bytes_.size() - position);
  std::memcpy(out, bytes_.data() + position, take);
  return take;
}

std::size_t BytesOfFile::ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) {
  // Only the first failure is kept, so later reads cannot replace its code.
  const std::size_t got = file_.Read(position, out, count);
  // Coming short at the end of the file is for the reader to judge.
  if (ErrorCode != 0 && ErrorCode != kErrEndOfFile && failed_ == 0) failed_ = ErrorCode;
  return got;
}

ByteStream::ByteStream(PictureBytes& bytes) : bytes_(bytes), window_(new std::uint8_t[kWindow]) {}

bool ByteStream::Refill() {
  // The window moves and empties even when nothing follows, so Ahead then gives 0.
  window_start_ = position_;
  window_length_ = 0;
  if (position_ >= end_) return false;
  // Cut at end_, so bytes past the limit set by EndAt never enter the window.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, end_ - position_));
  window_length_ = bytes_.ReadAt(position_, window_.get(), want);
  return window_length_ > 0;
}

std::size_t ByteStream::Read(std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (!InWindow() && !Refill()) break;
    const std::size_t at = static_cast<std::size_t>(position_ - window_start_);
    const std::size_t take = std::min<std::size_t>(count - done, static_cast<std::size_t>(window_length_) - at);
    std::memcpy(out + done, window_.get() + at, take);
    done += take;
    position_ += take;
  }
  return done;
}

bool SameBytes(PictureBytes& a, PictureBytes& b) {
  if (a.Size() != b.Size()) return false;
  const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, a.Size()));
  const std::unique_ptr<std::uint8_t[]> left(new std::uint8_t[window]);
  const std::unique_ptr<std::uint8_t[]> right(new std::uint8_t[window]);
  // Two empty files skip the loop and count as the same.
  for (std::uint64_t at = 0; at < a.Size(); at += window) {
    const std::size_t got = a.ReadAt(at, left.get(), window);
    if (got == 0 || b.ReadAt(at, right.get(), window) != got) return false;
    if (std::memcmp(left.get(), right.get(), got) != 0) return false;
  }
  return true;
}

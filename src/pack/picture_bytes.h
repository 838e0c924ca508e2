#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/read_only_file.h"

// The bytes of a picture file as its reader takes them: a piece at a time,
// from a file on disk or from bytes already in memory, so a reader never
// needs the whole file.
class PictureBytes {
 public:
  virtual ~PictureBytes() = default;
  virtual std::uint64_t Size() const = 0;
  // Up to count bytes from position into out; fewer only at the end, or
  // when the file cannot be read (Failed then tells).
  virtual std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) = 0;
  // A read of the file failed (the DOS code), 0 otherwise.
  virtual std::uint8_t Failed() const { return 0; }
};

class BytesInMemory : public PictureBytes {
 public:
  explicit BytesInMemory(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) override;

 private:
  const std::string& bytes_;
};

class BytesOfFile : public PictureBytes {
 public:
  // Opens the file; false with ErrorCode set (NotRegular tells a named
  // pipe, a device or a directory, refused without waiting).
  bool Open(const std::string& dos_path) { return file_.Open(dos_path); }
  bool NotRegular() const { return file_.NotRegular(); }
  std::uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) override;
  std::uint8_t Failed() const override { return failed_; }

 private:
  ReadOnlyFile file_;
  std::uint8_t failed_ = 0;
};

// Reads the bytes in order through a window of a fixed size, so a reader
// that takes a byte at a time costs one read of the file per window.
class ByteStream {
 public:
  explicit ByteStream(PictureBytes& bytes);
  std::uint64_t Position() const { return position_; }
  void Seek(std::uint64_t position) { position_ = position; }
  // Bytes from end on are not read (as if the file ended there).
  void EndAt(std::uint64_t end) {
    end_ = end;
    window_length_ = 0;
  }
  // Up to count bytes into out; fewer only at the end.
  std::size_t Read(std::uint8_t* out, std::size_t count);
  // The bytes at hand in the window from the position on (perhaps none),
  // for a reader that takes them through a pointer, and Skip past them.
  const std::uint8_t* Here() const { return window_.get() + (position_ - window_start_); }
  std::size_t Ahead() const { return InWindow() ? static_cast<std::size_t>(window_length_ - (position_ - window_start_)) : 0; }
  void Skip(std::size_t count) { position_ += count; }
  // The next byte, or -1 at the end.
  int Next() {
    // Unsigned: a position before the window lies far past its end.
    if (position_ - window_start_ < window_length_) return window_[position_++ - window_start_];
    return Refill() ? window_[position_++ - window_start_] : -1;
  }

 private:
  bool Refill();
  bool InWindow() const { return position_ - window_start_ < window_length_; }

  PictureBytes& bytes_;
  // Set aside when the stream is made: a read made inside libpng's frames
  // allocates nothing, so nothing can be thrown through them.
  std::unique_ptr<std::uint8_t[]> window_;
  std::uint64_t window_start_ = 0;
  std::uint64_t window_length_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = UINT64_MAX;
};

// True when both hold the same bytes (read a window at a time).
bool SameBytes(PictureBytes& a, PictureBytes& b);

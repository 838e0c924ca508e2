#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A regular file opened for reading at any position, for work that takes a
// large file a piece at a time (the packer reads an archive by its offsets
// and a picture row by row, so memory never holds the file). The open never
// waits: a named pipe, a device or a directory at the name is refused
// before anything is read (ErrorCode 5, NotRegular true). Each routine sets
// ErrorCode.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile() { Close(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool Open(const std::string& dos_path);
  bool IsOpen() const { return fd_ >= 0; }
  bool NotRegular() const { return not_regular_; }
  std::uint64_t Size() const { return size_; }
  // Reads count bytes at position at; fewer (the end of the file) sets
  // ErrorCode 99. Returns the number read. Small reads (a stored offset, a
  // row of pixels) are served from a window of the file read ahead, so a
  // walk of many of them costs few system calls.
  std::size_t Read(std::uint64_t at, void* into, std::size_t count);
  void Close();

 protected:
  // The window read ahead: the file's bytes from window_start_ on.
  void ForgetWindow() { window_.clear(); }
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool not_regular_ = false;

 private:
  std::size_t ReadFromFile(std::uint64_t at, void* into, std::size_t count);
  std::string window_;
  std::uint64_t window_start_ = 0;
};

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A regular file opened for reading at any position, for work that takes a
// large file a piece at a time (the packer reads a picture row by row, so
// memory never holds the file). Each routine sets ErrorCode.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens the file at dos_path; false with ErrorCode set (5 for a file that
  // is not a regular file).
  bool Open(const std::string& dos_path);
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }
  std::uint64_t Size() const { return size_; }
  // Up to count bytes from position into out: fewer only at the end of the
  // file, or when a read fails (ErrorCode set).
  std::size_t ReadAt(std::uint64_t position, void* out, std::size_t count) const;

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  std::string host_;
};

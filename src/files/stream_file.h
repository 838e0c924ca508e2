#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One new file written front to back in a single pass (the contact sheet),
// beside the slots of the conversion, which stay free for its work. It is
// written under a hidden name of this process beside where it goes (made
// new, never through a link) and put in place by one rename when whole, so
// the file there is always either the old one or the whole new one. A file
// not finished is removed with its owner, however the run ends. Every
// routine sets ErrorCode.
class StreamFile {
 public:
  StreamFile() = default;
  ~StreamFile();
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  void Create(const std::string& dos_path);
  // Buffered; a failed write (a full disk: 255) keeps its code for every
  // later call.
  void Write(const void* bytes, std::size_t count);
  // Writes out the rest and renames the file into place (an existing file
  // the user may not write: 5, and it is left as it is).
  void Finish();

 private:
  bool WriteOut();
  // Removes the file under its hidden name (no ErrorCode change); nothing
  // when none is open.
  void Drop();

  int fd_ = -1;
  std::string temporary_;  // host paths
  std::string target_;
  std::vector<unsigned char> buffer_;
  std::uint8_t failure_ = 0;
};

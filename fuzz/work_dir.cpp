/*
 * Gives the fuzz targets a private directory and the file operations on it. The first call of
 * FuzzWorkDir creates the directory and registers its removal at normal exit; later calls return
 * the same path. Emptying and removal both go through WorkDirNames, which reads the whole listing
 * before anything is deleted.
 */
#include "work_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A directory and everything in it; a link is removed, never followed.
void RemoveTree(const std::string& dir) {
  for (const std::string& name : WorkDirNames(dir)) {
    const std::string path = dir + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      RemoveTree(path);
    } else {
      unlink(path.c_str());
    }
  }
  rmdir(dir.c_str());
}

// With what the runs made inside it: the packer's output directory and the
// work directories of runs that were ended.
void RemoveWorkDir() { RemoveTree(FuzzWorkDir()); }

}  // namespace

void FuzzFinding(const std::string& what) {
  std::fprintf(stderr, "nevrath-fuzz: FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  // abort runs no atexit handlers, so the work directory stays behind.
  std::abort();
}

const std::string& FuzzWorkDir() {
  static const std::string dir = [] {
    struct stat info;
    const bool shm = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0;
    std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/nevrath-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("nevrath-fuzz: mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  // Registered after dir is built, so at exit the handler runs before dir is destroyed and can
  // still read the path.
  static const bool removal_registered = std::atexit(RemoveWorkDir) == 0;
  (void)removal_registered;
  return dir;
}

void EmptyWorkDir(const std::string& dir) {
  // unlink fails on a subdirectory, which stays with its contents.
  for (const std::string& name : WorkDirNames(dir)) unlink((dir + "/" + name).c_str());
}

bool WriteWorkFile(const std::string& dir, const std::string& name, const unsigned char* data,
                   std::size_t size) {
  const int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked, so the next round goes on from done.
    const ssize_t written = write(fd, data + done, size - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  return close(fd) == 0 && done == size;
}

std::vector<std::string> WorkDirNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (listing == nullptr) return names;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

/*
 * Gives each test its own directory under /tmp and takes it down again when the object goes. Paths
 * handed to the members are relative to that directory, while the two whole-file functions, which
 * Read and Write build on, take any path.
 */
#include "support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

static void RemoveTree(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link is itself removed and what it points to is
  // left alone.
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    // A test may have taken away the directory's permissions; without them it could not be listed
    // or emptied.
    chmod(path.c_str(), 0700);
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        RemoveTree(path + "/" + name);
      }
      closedir(dir);
    }
    // rmdir only takes an empty directory, so the contents go first.
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

TempDir::TempDir() {
  char pattern[] = "/tmp/nevrath-test-XXXXXX";
  char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  // Resolve symlinks so the path matches what the program reads back.
  char resolved[4096];
  path_ = realpath(made, resolved) ? resolved : made;
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  WriteWholeFile(File(relative), bytes);
}

void TempDir::Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
  WriteWholeFile(File(relative), std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::Read(const std::string& relative) const { return ReadWholeFile(File(relative)); }

bool TempDir::Exists(const std::string& relative) const {
  struct stat info {};
  // A symbolic link counts as existing even when its target is gone.
  return lstat(File(relative).c_str(), &info) == 0;
}

// Makes one level at a time: "a/b" creates a, then a/b. A level that already exists makes mkdir
// fail harmlessly.
void TempDir::MakeDir(const std::string& relative) const {
  std::string full = path_;
  std::stringstream parts(relative);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    full += "/" + part;
    mkdir(full.c_str(), 0755);
  }
}

std::vector<std::string> TempDir::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::string where = relative.empty() ? path_ : File(relative);
  if (DIR* dir = opendir(where.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, and tests compare the list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

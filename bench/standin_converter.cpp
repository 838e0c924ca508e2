// The ceiling of a parallel batch that writes into one directory: a
// stand-in converter that spends a given CPU time on each picture and then
// puts the picture's bytes into the directory as nevrath does (an unnamed
// file written in one write, then linked at its name), with WORKERS
// processes taking every WORKERS-th picture each. What it cannot gain from
// more workers, the machine and the directory do not give.
// Usage: standin_converter DIR WORKERS CPU-MICROSECONDS LIST
//   LIST holds one picture a line: "name size".
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  std::string name;
  std::size_t size = 0;
};

// The process's CPU time (std::clock counts it in microseconds here).
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Busy for the given CPU time.
void Spend(double seconds) {
  const double until = CpuSeconds() + seconds;
  volatile unsigned sink = 0;
  while (CpuSeconds() < until) {
    for (int n = 0; n < 200; ++n) sink = sink * 1664525u + 1013904223u;
  }
}

int Convert(const std::string& directory, const std::vector<Picture>& pictures, std::size_t first,
            std::size_t step, double cpu) {
  static std::vector<char> bytes(1 << 20, 'x');
  for (std::size_t n = first; n < pictures.size(); n += step) {
    Spend(cpu);
    const Picture& picture = pictures[n];
    if (bytes.size() < picture.size) bytes.resize(picture.size, 'x');
    const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    if (write(fd, bytes.data(), picture.size) != static_cast<ssize_t>(picture.size)) return 1;
    const std::string from = "/proc/self/fd/" + std::to_string(fd);
    const std::string to = directory + "/" + picture.name;
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) return 1;
    close(fd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIR WORKERS CPU-MICROSECONDS LIST\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  const int workers = std::atoi(argv[2]);
  const double cpu = std::atof(argv[3]) / 1e6;
  std::vector<Picture> pictures;
  std::ifstream list(argv[4]);
  Picture picture;
  while (list >> picture.name >> picture.size) pictures.push_back(picture);
  std::vector<pid_t> children;
  for (int k = 0; k < workers; ++k) {
    const pid_t child = fork();
    if (child == 0) _exit(Convert(directory, pictures, static_cast<std::size_t>(k), static_cast<std::size_t>(workers), cpu));
    children.push_back(child);
  }
  int failed = 0;
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
  }
  return failed;
}

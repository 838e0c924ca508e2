#include "support/conversion_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "extract/convert_archive.h"
#include "frontend/frontend_state.h"
#include "platform/file_slots.h"
#include "shell/console.h"

ScenarioResult ConvertInScenario(const TempDir& dir, const std::string& name, bool ask,
                                 const std::function<void()>& keys) {
  return RunScenario(dir.path(), keys, [name, ask] {
    OpenConsole();
    Frontend.ArchiveName = name;
    Frontend.AskAboutSets = ask ? 1 : 0;
    ConvertArchive();
  });
}

namespace {

std::vector<std::string> NamesEndingIn(const TempDir& dir, const std::string& ending) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List()) {
    if (name.size() >= ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::vector<std::string> PicturesIn(const TempDir& dir) { return NamesEndingIn(dir, ".pcx"); }
std::vector<std::string> WorkFilesIn(const TempDir& dir) { return NamesEndingIn(dir, ".tmp"); }

InDirectory::InDirectory(const TempDir& dir) {
  char here[4096];
  if (getcwd(here, sizeof here) != nullptr) previous_ = here;
  if (chdir(dir.path().c_str()) != 0) std::abort();
  UseScriptedConsoleInProcess();
}

InDirectory::~InDirectory() {
  SlotsCloseAll();
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
}

std::vector<std::uint8_t> Solid(int width, int height, std::uint8_t value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value);
}

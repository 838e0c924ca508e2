// Fuzz target: one archive converted without questions, as a command-line
// run converts it (ConvertArchive with AskAboutSets = 0).
//
// Input: the first byte picks the archive's name, and with it the layout
// (the set code is the name's first three letters); the rest is the archive.
// Every input runs in a child of its own (fork_runner.h). After it, every
// picture written must be a well-formed PCX as a strict reader sees it, and
// an ending must leave no work file behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_names.h"
#include "extract/convert_archive.h"
#include "fork_runner.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "support/pcx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name = FuzzArchiveName(data[0]);
  EmptyWorkDir();
  WriteWorkFile(name, data + 1, size - 1);

  const ChildEnd end = RunInChild(FuzzWorkDir(), [&name] {
    ResetProgramState();
    OpenConsole();
    Frontend.ArchiveName = name;
    Frontend.AskAboutSets = 0;
    ConvertArchive();
  });

  for (const std::string& picture : WorkFilesEndingIn(".pcx")) {
    const PcxPicture read = ReadPcxFile(FuzzWorkDir() + "/" + picture);
    if (!read.ok) FuzzFinding(picture + " is not a well-formed picture: " + read.error);
  }
  if (end.ended) {
    std::vector<std::string> left = WorkFilesEndingIn(".tmp");
    for (const std::string& name : WorkFilesStartingWith(".nevrath-")) left.push_back(name);
    if (!left.empty()) FuzzFinding("the ending left the work file " + left.front());
  }
  return 0;
}

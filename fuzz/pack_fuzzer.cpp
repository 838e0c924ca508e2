// Fuzz target: the round trip. For an archive that converts without an
// error report, packing its unedited pictures must give the archive back
// byte for byte, and packing a picture with a few pixels changed must give
// an archive whose conversion shows exactly the edited picture and every
// other picture as before, unless the packer refuses the edit for a reason
// that lies in the archive (a pixel on no image, an image shown twice that
// now disagrees, images sharing bytes, a layout that would change).
//
// Input: as for the convert target (the first byte picks the name).
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive_names.h"
#include "extract/convert_archive.h"
#include "fork_runner.h"
#include "pack/indexed_picture.h"
#include "pack/pack_archives.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "support/pcx_reader.h"
#include "support/temp_dir.h"

namespace {

std::string Work(const std::string& name) { return FuzzWorkDir() + "/" + name; }

void PutWorkFile(const std::string& name, const unsigned char* data, std::size_t size) {
  if (!WriteWorkFile(FuzzWorkDir(), name, data, size)) FuzzFinding("the harness cannot write " + name);
}

ChildEnd Convert(const std::string& name) {
  return RunInChild(FuzzWorkDir(), [&name] {
    ResetProgramState();
    OpenConsole();
    Frontend.ArchiveName = name;
    Frontend.AskAboutSets = 0;
    ConvertArchive();
  });
}

// Packs name from the pictures of the work directory into packed/, its
// refusal (if any) written to pack.err.
int Pack(const std::string& name) {
  int status = -1;
  const std::string status_file = Work("pack.status");
  std::remove(status_file.c_str());
  RunInChild(FuzzWorkDir(), [&name, &status_file] {
    ResetProgramState();
    OpenConsole();
    LoadSettings();
    // The refusal's line goes to pack.err; a sanitizer's report stays on the
    // fuzzer's own standard error, where the finding shows it.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(dup(STDERR_FILENO))));
    if (std::freopen("pack.err", "w", stderr) == nullptr) FuzzCheckFailed("no pack.err");
    ForbidEndingInChild("packing an archive that converts");
    const int packed = PackArchives({name}, PackOptions{});
    AllowEndingInChild();
    WriteWholeFile(status_file, std::to_string(packed));
  });
  const std::string text = ReadWholeFile(status_file);
  if (!text.empty()) status = std::stoi(text);
  return status;
}

std::map<std::string, std::string> Pictures() {
  std::map<std::string, std::string> pictures;
  for (const std::string& name : WorkDirNames(FuzzWorkDir())) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pcx") == 0) pictures[name] = ReadWholeFile(Work(name));
  }
  return pictures;
}

std::string PcxOf(const IndexedPicture& picture) {
  return PlainPcxBytes(picture.Width, picture.Height, picture.Pixels, picture.Palette);
}

bool AcceptedRefusal(const std::string& message) {
  for (const char* reason : {"lies on no image", "shows differently", "shares bytes", "stored offset",
                             "records at", "its layout would change", "its palette would change"}) {
    if (message.find(reason) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name = FuzzArchiveName(data[0]);
  EmptyWorkDir(FuzzWorkDir());
  PutWorkFile(name, data + 1, size - 1);
  const std::string archive = ReadWholeFile(Work(name));
  if (Convert(name).ended) return 0;  // an error report: nothing to pack
  const std::map<std::string, std::string> pictures = Pictures();

  if (Pack(name) != 0) FuzzFinding("unedited pictures were refused: " + ReadWholeFile(Work("pack.err")));
  if (ReadWholeFile(Work("packed/" + name)) != archive) FuzzFinding("unedited pictures packed to other bytes");
  if (pictures.empty()) return 0;

  // A few pixels of one picture changed, chosen by the input's bytes.
  std::uint32_t seed = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  auto chosen = pictures.begin();
  std::advance(chosen, seed % pictures.size());
  IndexedPicture edited = ReadPcxPicture(chosen->second);
  if (!edited.Ok) FuzzFinding(chosen->first + " cannot be read back: " + edited.Error);
  for (int n = 0; n < 1 + static_cast<int>(seed >> 29); ++n) {
    seed = seed * 1103515245u + 12345u;
    edited.Pixels[(seed >> 4) % edited.Pixels.size()] = static_cast<std::uint8_t>(seed >> 24);
  }
  WriteWholeFile(Work(chosen->first), PcxOf(edited));
  const int status = Pack(name);
  if (status != 0) {
    const std::string message = ReadWholeFile(Work("pack.err"));
    if (!AcceptedRefusal(message)) FuzzFinding("an edit was refused: " + message);
    return 0;
  }

  // The packed archive converts to the edited picture and the others as before.
  const std::string packed = ReadWholeFile(Work("packed/" + name));
  EmptyWorkDir(FuzzWorkDir());
  PutWorkFile(name, reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
  if (Convert(name).ended) FuzzFinding("the packed archive does not convert");
  const std::map<std::string, std::string> after = Pictures();
  if (after.size() != pictures.size()) FuzzFinding("the packed archive gives another number of pictures");
  for (const auto& [picture, bytes] : pictures) {
    const auto found = after.find(picture);
    if (found == after.end()) FuzzFinding("the packed archive does not give " + picture);
    if (picture == chosen->first) {
      if (ReadPcxPicture(found->second).Pixels != edited.Pixels) FuzzFinding(picture + " does not show the edit");
    } else if (found->second != bytes) {
      FuzzFinding(picture + " changed though it was not edited");
    }
  }
  return 0;
}

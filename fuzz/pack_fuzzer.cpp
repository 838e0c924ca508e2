// Fuzz target: the round trip. For an archive that converts without an
// error report, packing its unedited pictures must give the archive back
// byte for byte, and packing a picture with a few pixels changed must give
// an archive whose conversion shows exactly the edited picture and every
// other picture as before, unless the packer refuses the edit for a reason
// that lies in the archive (a pixel on no image, an image shown twice that
// now disagrees, images sharing bytes, a layout that would change).
//
// The edit is saved twice: as an 8-bit PCX keeping the palette and by its
// colours as a 24-bit PCX. In both a painted pixel whose colour is the one
// it had keeps its index; any other takes the index painted in the 8-bit
// picture (whose indices are the archive's), and in the 24-bit one the
// entry of its colour, refused only where several entries hold it. Every
// other input packs the 8-bit picture with --ignore-palette, which takes
// every index as painted.
//
// Input: as for the convert target (the first byte picks the name).
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive_names.h"
#include "extract/convert_archive.h"
#include "fork_runner.h"
#include "pack/pack_archives.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "support/pcx_reader.h"
#include "support/picture_fixtures.h"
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
int Pack(const std::string& name, bool ignore_palette = false) {
  int status = -1;
  const std::string status_file = Work("pack.status");
  std::remove(status_file.c_str());
  RunInChild(FuzzWorkDir(), [&name, &status_file, ignore_palette] {
    ResetProgramState();
    OpenConsole();
    LoadSettings();
    // The refusal's line goes to pack.err; a sanitizer's report stays on the
    // fuzzer's own standard error, where the finding shows it.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(dup(STDERR_FILENO))));
    if (std::freopen("pack.err", "w", stderr) == nullptr) FuzzCheckFailed("no pack.err");
    ForbidEndingInChild("packing an archive that converts");
    PackOptions options;
    options.IgnorePalette = ignore_palette;
    const int packed = PackArchives({name}, options);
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

// A picture's indices, row by row, and its palette.
struct Indices {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> palette;
};

Indices IndicesOf(const std::string& name, const std::string& bytes) {
  const PcxPicture picture = ReadPcx(bytes);
  if (!picture.ok) FuzzFinding(name + " cannot be read back: " + picture.error);
  Indices indices;
  indices.width = picture.width;
  indices.height = picture.height;
  indices.pixels = picture.Indices();
  indices.palette.assign(picture.palette.begin(), picture.palette.end());
  return indices;
}

bool SameColour(const std::vector<std::uint8_t>& palette, std::uint8_t a, std::uint8_t b) {
  return std::equal(&palette[3 * a], &palette[3 * a + 3], &palette[3 * b]);
}

// Several entries of the palette hold the entry's colour.
bool Repeated(const std::vector<std::uint8_t>& palette, std::uint8_t entry) {
  for (int other = 0; other < 256; ++other) {
    if (other != entry && SameColour(palette, entry, static_cast<std::uint8_t>(other))) return true;
  }
  return false;
}

std::string Pcx24Of(const Indices& picture) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t index : picture.pixels) rgb.insert(rgb.end(), &picture.palette[3 * index], &picture.palette[3 * index + 3]);
  return ColourPcxBytes(picture.width, picture.height, rgb, 3);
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
  const Indices original = IndicesOf(chosen->first, chosen->second);
  Indices edited = original;
  for (int n = 0; n < 1 + static_cast<int>(seed >> 29); ++n) {
    seed = seed * 1103515245u + 12345u;
    edited.pixels[(seed >> 4) % edited.pixels.size()] = static_cast<std::uint8_t>(seed >> 24);
  }
  // What packing gives without --ignore-palette: a pixel painted with the
  // colour it had keeps its index. The 24-bit picture may be refused where
  // a colour several entries hold was painted.
  Indices by_colour = edited;
  bool doubtful = false;
  for (std::size_t at = 0; at < edited.pixels.size(); ++at) {
    if (SameColour(edited.palette, edited.pixels[at], original.pixels[at])) {
      by_colour.pixels[at] = original.pixels[at];
    } else if (Repeated(edited.palette, edited.pixels[at])) {
      doubtful = true;
    }
  }
  const auto packs_to = [&](const std::string& saved, bool ignore_palette, const Indices& expected, bool by_colours) {
    EmptyWorkDir(FuzzWorkDir());
    PutWorkFile(name, reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
    for (const auto& [picture, bytes] : pictures) {
      const std::string& put = picture == chosen->first ? saved : bytes;
      PutWorkFile(picture, reinterpret_cast<const unsigned char*>(put.data()), put.size());
    }
    const int status = Pack(name, ignore_palette);
    if (status != 0) {
      const std::string message = ReadWholeFile(Work("pack.err"));
      if (AcceptedRefusal(message)) return;
      const bool repeat = message.find(" all hold") != std::string::npos || message.find(" both hold") != std::string::npos;
      if (!repeat || !by_colours || !doubtful) FuzzFinding("an edit was refused: " + message);
      return;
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
        if (IndicesOf(picture, found->second).pixels != expected.pixels) FuzzFinding(picture + " does not show the edit");
      } else if (found->second != bytes) {
        FuzzFinding(picture + " changed though it was not edited");
      }
    }
  };
  const bool ignore_palette = ((seed >> 3) & 1u) != 0;
  packs_to(PlainPcxBytes(edited.width, edited.height, edited.pixels, edited.palette), ignore_palette,
           ignore_palette ? edited : by_colour, false);
  packs_to(Pcx24Of(edited), false, by_colour, true);
  return 0;
}

/*
 * Supplies the archives, file names and start-up steps that the frontend tests share. TinyArchive
 * builds one small image archive in memory and WriteArchives stores it under each name asked for,
 * so test files differ only by name. StartAsProgram sets up the console and the settings inside a
 * scenario, and RunPicker wraps it around one picker run.
 */
#include "frontend_fixtures.h"

#include <cstdio>

#include "frontend/art_file_picker.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

// Stores the low byte first, so 300 becomes 2C 01 in hex. It writes in place and never lengthens
// the string, which must already reach past at + 1.
void Put16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, std::size_t at, unsigned value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string TinyArchive() {
  std::string bytes(40, '\0');
  Put32(bytes, 0, 0x11111111);  // archive tag
  Put16(bytes, 8, 1);           // one entry
  Put16(bytes, 10, 0);          // no extra entry
  Put32(bytes, 12, 0x22222222);  // content tag differs: a single-set file
  // The 40 has to equal the size of the header above, because the image is appended directly
  // behind it. With 8 bytes of image header and 5 of data the archive is 53 bytes long.
  Put32(bytes, 16, 40);         // image 1 at 40; offset 30 stays 0: no palette
  std::string image(8, '\0');
  Put16(image, 0, 1);           // height 1
  image[6] = 1;                 // width 4
  image[7] = 18;                // packed rows
  image += std::string("\x03\x01\x02\x03\x04", 5);
  return bytes + image;
}

void WriteArchives(const TempDir& dir, const std::vector<std::string>& names, const std::string& under) {
  const std::string archive = TinyArchive();
  for (const std::string& name : names) dir.Write(under.empty() ? name : under + "/" + name, archive);
}

// Zero padding makes name order equal number order. The remainder keeps the number to three
// digits, so index 1000 gives the same name as 0.
std::string NumberedName(int index, const std::string& prefix) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", index % 1000);
  return prefix + text + ".tlb";
}

std::vector<std::string> NumberedNames(int count, const std::string& prefix) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(NumberedName(i, prefix));
  return names;
}

void StartAsProgram() {
  OpenConsole();
  LoadSettings();
  // This needs the settings to be loaded first. Tests that want another host-mode state set it
  // after this function.
  Startup.CompanionState = static_cast<std::int16_t>(Dirs.HostMode);
}

PickerOutcome RunPicker(const std::string& work_dir, const std::function<void()>& keys, bool stop) {
  TempDir results;
  const std::string result_file = results.File("picked");
  PickerOutcome outcome;
  outcome.screen = RunScenario(
      work_dir,
      [&] {
        if (keys) keys();
        // The stop goes behind the caller's keys, so the picker handles all of them before the run
        // is halted and its screen kept.
        if (stop) ScriptedStop();
      },
      [&] {
        StartAsProgram();
        const std::string picked = ArtFilePicker();
        WriteWholeFile(result_file, picked);
      });
  outcome.picked = ReadWholeFile(result_file);
  return outcome;
}

std::string TrimRight(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  // A text that is empty or all spaces has no last character to keep and gives an empty string.
  // Otherwise the index becomes a length: in "ab  " it is 1, so 2 characters stay.
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

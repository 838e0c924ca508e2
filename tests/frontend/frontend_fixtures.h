#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/scenario.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"

// Attributes of the colour codes the front end draws with.
constexpr int kAttrFrame = 0x13;      // 28: cyan on blue
constexpr int kAttrHeading = 0x31;    // 12: blue on cyan
constexpr int kAttrEntry = 0x17;      // 64: light grey on blue
constexpr int kAttrHighlight = 0x07;  // 63: light grey on black
constexpr int kAttrNoFiles = 132;     // 44: red, blinking
constexpr int kAttrNormal = 0x03;     // 27: cyan on black
constexpr char kBlock = '\xDB';

// A single-set archive with no palette and one 4 x 1 image (storage format
// 18: one literal run of four pixels).
std::string TinyArchive();
void WriteArchives(const TempDir& dir, const std::vector<std::string>& names, const std::string& under = "");
// "a000.tlb", "a001.tlb", ...
std::vector<std::string> NumberedNames(int count, const std::string& prefix = "a");
std::string NumberedName(int index, const std::string& prefix = "a");

// Inside a scenario: opens the console and runs the settings lookup as the
// program's start does, with companion files offered in host mode.
void StartAsProgram();

// Runs the picker in a scenario. With stop, the scripted input is followed by
// a stop, and the screen at the next wait comes back; otherwise the picker's
// result is written to a file and comes back as picked.
struct PickerOutcome {
  ScenarioResult screen;
  std::string picked;
};
PickerOutcome RunPicker(const std::string& work_dir, const std::function<void()>& keys, bool stop);

// The text of a screen row from a column up to its last non-blank.
std::string TrimRight(const std::string& text);

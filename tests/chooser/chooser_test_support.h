#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/dos_path.h"
#include "shell/settings.h"
#include "support/scenario.h"

// The attributes the dialog is drawn in (background in the high nibble,
// foreground in the low one), by the colour code that sets each.
constexpr int kAttrButtonShadow = 0x10;   // 1: black on blue
constexpr int kAttrButton = 0x20;         // 2: black on green
constexpr int kAttrEntry = 0x30;          // 3: black on cyan
constexpr int kAttrDrivePrompt = 0x12;    // 19: green on blue
constexpr int kAttrScrollBar = 0x03;      // 27: cyan on black
constexpr int kAttrPathField = 0x07;      // 63: light grey on black
constexpr int kAttrFrame = 0x17;          // 64: light grey on blue
constexpr int kAttrCloseBox = 0x1A;       // 91: light green on blue
constexpr int kAttrPathLetter = 0x1E;     // 127: yellow on blue
constexpr int kAttrMarkedLetter = 0x2E;   // 128: yellow on green
constexpr int kAttrHighlight = 0x2F;      // 137: white on green
constexpr int kAttrListArea = 0x3F;       // 138: white on cyan

// In a scenario child: reports InputDirectory and the current directory on
// standard output for the test to read back.
inline void PrintDirectories() {
  char cwd[4096] = {};
  if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = 0;
  std::printf("input=%s\ncwd=%s\n", Dirs.InputDirectory.c_str(), cwd);
  std::fflush(stdout);
}

// A value printed by PrintDirectories ("input" or "cwd").
inline std::string Reported(const ScenarioResult& result, const std::string& key) {
  const std::string marker = key + "=";
  std::size_t at = result.child_output.find(marker);
  if (at == std::string::npos) return "<none>";
  at += marker.size();
  return result.child_output.substr(at, result.child_output.find('\n', at) - at);
}

inline std::string Dos(const std::string& host_path) { return HostToDosPath(host_path); }

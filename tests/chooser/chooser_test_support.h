#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "shell/settings.h"
#include "support/scenario.h"

// The attribute a colour code gives: foreground code / 9, background code % 9.
inline int AttrOf(int code) { return ((code / 9) & 15) + 16 * ((code % 9) & 15); }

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

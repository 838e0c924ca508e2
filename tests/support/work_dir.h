#pragma once
#include <string>
#include <vector>

#include "support/temp_dir.h"

// The work files of the process under test, inside its work directory
// (made in the current directory by WriteWorkFile when there is none yet).
std::string ReadWorkFile(const std::string& name);
void WriteWorkFile(const std::string& name, const std::string& bytes);
bool WorkFileExists(const std::string& name);

// What a run left behind in a directory of dir: its ".tmp" files and its
// work directories (hidden ".nevrath-" directories).
std::vector<std::string> LeftBehindIn(const TempDir& dir, const std::string& relative = "");

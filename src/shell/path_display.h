#pragma once
#include <string>

// A path shown in a field of 30 cells: whole when it fits, else its drive
// part, "..\" and the trailing whole directory names that fit ("\" and "/"
// both separate). The text is code page 437, as the screen shows it.
std::string ShortPathText(const std::string& shown_path);

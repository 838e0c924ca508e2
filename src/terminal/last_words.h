#pragma once
#include <string>
#include <vector>

// The last words as lines of at most width columns, broken at blanks; a word
// longer than a line is cut across lines, so nothing is lost.
std::vector<std::string> BreakLastWords(const std::string& words, int width);

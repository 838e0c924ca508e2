/*
 * Compares and folds names byte by byte, without locale or shared state. Matching, equality and
 * ordering share FoldLower, so they agree on which letters are the same; bytes from 128 up stand
 * for themselves.
 */
#include "files/dos_names.h"

#include <cstddef>

namespace {

unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// "*" and "?" over bytes, letters folded; backtracks only to the last "*",
// so the cost stays linear in practice.
bool GlobMatch(const std::string& pattern, std::size_t pattern_end, const std::string& name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string::npos;
  std::size_t resume = 0;
  // After a mismatch the last "*" takes one more byte of the name and matching resumes behind it.
  // With "a*b" and "acbb" the star first takes "c", the pattern then ends one byte early, so the
  // star takes "cb" and the last "b" matches.
  while (n < name.size()) {
    if (p < pattern_end && pattern[p] == '*') {
      star = p++;
      resume = n;
      continue;
    }
    if (p < pattern_end &&
        (pattern[p] == '?' || FoldLower(static_cast<unsigned char>(pattern[p])) ==
                                  FoldLower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
      continue;
    }
    if (star == std::string::npos) return false;
    p = star + 1;
    n = ++resume;
  }
  while (p < pattern_end && pattern[p] == '*') ++p;
  // The name is used up, so what remains of the pattern may only be stars, which match nothing.
  return p == pattern_end;
}

}  // namespace

bool EqualFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldLower(static_cast<unsigned char>(a[i])) != FoldLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (GlobMatch(pattern, pattern.size(), name)) return true;
  // "NAME.*" also stands for "NAME" with no extension at all.
  const std::size_t n = pattern.size();
  // "readme.*" is tried again as "readme", and "*.*" as "*", but only for names without a dot.
  return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' &&
         name.find('.') == std::string::npos && GlobMatch(pattern, n - 2, name);
}

bool NameLess(const std::string& a, const std::string& b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = FoldLower(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names equal but for case are ordered by raw bytes, "README" before "readme". Otherwise sorting
  // would treat them as equal and could leave them in either order.
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

bool NameUnfitForDos(const std::string& name) {
  for (const char c : name) {
    // Without the cast, bytes from 128 up would be negative where char is signed and pass for
    // control characters.
    if (c == '\\' || c == ':' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

#pragma once
#include <string>

// The rules of names, apart from any directory: letter case folds for A-Z
// only, DOS wildcards, the listings' order, and the names a DOS path cannot
// carry.

// DOS wildcards "*" and "?", matched without regard to letter case; a
// trailing ".*" also matches a name without an extension.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Name order used by every listing: compared with A-Z folded to a-z, then
// by bytes so the order is total.
bool NameLess(const std::string& a, const std::string& b);

// Letter-case folding of A-Z / a-z only; every other byte is kept.
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);

// True for a name that a DOS path could not carry (it holds "\", ":", "*",
// "?" or a control character); such names are never listed.
bool NameUnfitForDos(const std::string& name);

// Equal with A-Z folded to a-z.
bool EqualFolded(const std::string& a, const std::string& b);

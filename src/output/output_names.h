#pragma once
#include <string>
#include <vector>

// The name of the next picture of the current archive, formed from the
// archive's base name and the picture number. Changes nothing it reads: the
// numbers the name takes (PictureNumber, and the wall number of a wall set,
// where the name carries a number) are taken by TakeFormedName once the
// picture is made, so the name can be formed ahead of time.
//
// Two archives of one run can give the same names (castle1.tlb and
// castle2.tlb both give castl001.pcx): a name that another archive's picture
// took earlier in this run, in the same directory, is formed from the whole
// base name instead (castle2001.pcx), for the rest of that archive. A picture
// left by an earlier run is replaced as ever.
std::string FormOutputName();
// The picture named by the last FormOutputName is made: its numbers are
// taken, and an archive whose names fell back to its whole base name keeps
// that rule for the rest of its pictures.
void TakeFormedName();
// The picture named by the last FormOutputName is made, but shown rather
// than written to a file of that name (drawn in the terminal, placed on the
// contact sheet): its numbers are taken, and its name is kept as the run's,
// so that later archives name theirs as a conversion would.
void TakeFormedNameAsShown();
// Every prefix the pictures of an archive (its name as listed) can be named
// with: each name is one of them followed by digits or nothing, and the
// extension. Two archives can only give the same name when a prefix of one
// is a prefix of the other followed by digits.
std::vector<std::string> PicturePrefixes(const std::string& archive_name);
// Forgets the names of the run.
void ResetOutputNames();

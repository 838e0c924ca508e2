#pragma once
#include <string>

// The archive named by Frontend.ArchiveName as failure lines name it: the
// command-line argument's directory part as typed and the name as listed,
// or in the menu the DOS path the screens show.
std::string ArchiveNameForReport();
// Converts Frontend.ArchiveName as one archive of a batch and counts it.
// Under --keep-going a failure does not end the program: once the error
// report has been shown, the conversion is given up (its files closed and
// its work files deleted as it unwinds), and this returns so the batch goes
// on.
void ConvertBatchArchive();

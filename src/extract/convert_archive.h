#pragma once

// Converts the archive named by Frontend.ArchiveName into pictures of the
// run's format in the current directory (the picture directory), asking its
// questions when Frontend.AskAboutSets is 1. A failure that ends the
// conversion leaves none of its files open and none of its work files.
void ConvertArchive();
// Resets the conversion's program-wide records (for scenarios).
void ResetConversionState();

#pragma once

// Converts the archive named by Frontend.ArchiveName into PCX pictures in the
// current directory, asking its questions when Frontend.AskAboutSets is 1.
void ConvertArchive();
// Resets the conversion's program-wide records (for scenarios).
void ResetConversionState();

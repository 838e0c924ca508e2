#pragma once

// Converts the archive named by Frontend.ArchiveName into PCX pictures in the
// current directory, asking its questions when Frontend.AskAboutSets is 1.
void ConvertArchive();
// After a conversion was given up part-way (its frames dropped): closes its
// files, deletes its work files (the half-made picture is "big.tmp", never
// yet named as a picture) and resets its records, so the next archive
// starts as after a finished one.
void AbandonConversion();
// Resets the conversion's program-wide records (for scenarios).
void ResetConversionState();

#pragma once
#include <cstdint>
#include <string>

// The TLB archive as the extractor walks it: file header, entry tables, the
// set headers of a multi-set file, the image headers and the palette record.
// The archive is the input file (slot 2) and is only ever read.

// Opens the archive named by the conversion, read-only with positioning; read
// from InputDirectory when the pictures go elsewhere (UseFullPaths).
void OpenArchive();
// Lets the archive go: the next OpenArchive opens it by its name again. Every
// OpenArchive of one conversion takes the file its first one opened.
void ReleaseArchive();
// The DOS path the archive is opened by.
std::string ArchivePath();

// Little-endian reads at the archive's read position, each tested.
std::int16_t ReadArchiveWord();
std::uint32_t ReadArchiveDword();

// The header fields at offsets 0, 8, 10 and 12.
void ReadArchiveHeader();
// Reads the palette test value at offset 30 and resolves ArchiveLayout.
void ResolveArchiveLayout();
// Multi-set files: the set whose entry lies at entry_position.
void SelectSet(std::uint32_t entry_position);
// Reads the image entry at Conversion.NextImageEntry (which moves 4 bytes on)
// and places the read position on the image.
void SeekImage();
// The image header at the read position, which is left on the first pixel byte.
void ReadImageHeader();

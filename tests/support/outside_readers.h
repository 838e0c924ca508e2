#pragma once
#include <string>
#include <vector>

#include "support/pcx_reader.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

// Helpers for the tests that open our pictures with readers that are not
// ours (Pillow, netpbm, ImageMagick, pngcheck).

// Debian's interpreter, which has Pillow; the first python3 on PATH may not.
inline constexpr const char* kDebianPython = "/usr/bin/python3";

bool Executable(const std::string& path);
bool PillowAvailable();

// Opens every picture with Pillow in one interpreter: path.raw gets its
// indices, path.pal its palette and path.txt "FORMAT MODE WIDTH HEIGHT
// TRANSPARENCY" (the index of alpha 0, or None). Returns what Pillow said
// when it failed, "" when it read them all. The script is written into dir.
std::string ReadWithPillow(const TempDir& dir, const std::vector<std::string>& paths);

// count images of width x height in format, each with its own pattern
// (255 allowed), all with the given offsets.
TlbSet PatternImages(int count, int width, int height, std::uint8_t format, std::int16_t dx = 0,
                     std::int16_t dy = 0);

// The picture's indices row by row, width bytes a row.
std::string IndexBytes(const PcxPicture& picture);

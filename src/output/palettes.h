#pragma once
#include <cstdint>

// Appends the palette marker and the 768 palette bytes to the PCX work file
// (open as the output file, its rows written): the base palette (the title
// palette of "title.tlb", else the built-in table), then the archive's own
// palette record, then entry 255 as the transparent colour unless the last
// image placed on the picture was stored in an opaque format. Leaves the
// work file open and the archive open again as the input file.
void WritePaletteTrailer(std::uint8_t last_format);

inline constexpr std::uint8_t kTransparentColour[3] = {0x67, 0xF7, 0x9F};

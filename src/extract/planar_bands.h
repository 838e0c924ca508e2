#pragma once
#include <cstdint>

// The whole-image planar formats (16, 21, and both layers of 17) decoded a
// band of rows at a time: for each band the four planes' bytes of its rows
// are read in one positioned read each, put together in row order in memory,
// and the band goes into the PixelFile in one write, so each pixel byte is
// written once. Memory is one band (about 256 KiB) whatever the image size.
//
// The outcome is that of the one-by-one reading: the same PixelFile, the same
// progress units (the prefill's pieces, one per group read, one per pixel
// written), the reader left at the same archive position and SectionNumber 6.
// It applies when every byte of the layers lies within whole 8-byte groups
// before the end of the archive; otherwise the decoders read group by group,
// which ends where the data end as the algorithm does.

// Whether the layers (1 or 2) of an image of size bytes that start at the
// input's read position can be decoded in bands. Reports nothing.
bool PlanarBandsFit(std::uint32_t size, int layers);

// Where the bands go instead of the PixelFile: each band of rows in row
// order, width x count bytes, the byte before and the 64 after readable.
using BandRows = void (*)(const std::uint8_t* rows, std::int32_t count);

// Decodes the current image (format 16, 17 or 21; PixelCursor started)
// from the input's read position into the freshly created PixelFile, in
// place of the prefill, StartPixelReader and the reading group by group;
// or, with take given, hands each band to it and writes no PixelFile (the
// same ticks, reads and outcome otherwise).
void DecodePlanarBands(std::uint8_t format, BandRows take = nullptr);

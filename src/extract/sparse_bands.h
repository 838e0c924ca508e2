#pragma once
#include <cstdint>

#include "extract/planar_bands.h"

// The sparse format (23) a band of rows at a time. Its code lists come plane
// by plane, each plane row by row, so a band's rows lie in four places of
// the stream: a first pass over the image's bytes finds where each plane's
// lists begin, then four readers take the band's rows of each plane, which
// are put together in row order and handed on. No PixelFile is written and
// no transparent prefill is made; memory is a band and four read buffers,
// whatever the image size.
//
// It applies when every list ends within its own row (a literal run that
// goes on past the end of its row paints the rows after it, which the
// pixel-by-pixel decoding takes care of), and the stream's bytes lie in
// whole 8-byte groups before the end of the archive; the first pass reads
// every byte the decoding would, so a stream cut short or a read that fails
// is met by the usual decoding instead. The outcome is that of the usual
// decoding: the same progress units (the prefill's pieces, one per group
// taken, one per pixel stored), the reader left where its bytes end and
// SectionNumber 2.

// Whether the current image (format 23, header read, the archive at its
// first pixel byte) decodes so. Reports nothing, and leaves the archive's
// position as it was.
bool SparseBandsFit();
// Decodes it (after SparseBandsFit said so), each band of rows to take.
void DecodeSparseBands(BandRows take);

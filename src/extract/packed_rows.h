#pragma once

// Format 18 (PackedRows): a run-length stream of literal and repeat runs in
// row-wise planar order. Decodes the current image (PixelCursor started,
// reader started) into the PixelFile, a row at a time.
void DecodePackedRows();

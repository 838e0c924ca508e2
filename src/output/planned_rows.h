#pragma once
#include <cstdint>
#include <functional>

#include "output/picture_writer.h"

// A finished page read back as the rows of its picture: every row of the
// current PicturePlan (filler rows, window rows, margins and the image rows
// from the PixelFile), top to bottom, as palette indices. The writers that
// need whole rows (PNG, the pictures drawn in the terminal and the contact
// sheet) take them from here, one row in memory at a time.

inline constexpr std::int32_t kPaletteBytes = 768;
inline constexpr std::uint8_t kTransparentIndex = 255;

// The page's 768 palette bytes: appended to a fresh "big.tmp" by the page's
// own palette routine and read back. Leaves both slots closed; the archive
// is opened again with page.OpenArchiveAgain.
void TakePagePalette(const FinishedPage& page, std::uint8_t palette[kPaletteBytes]);

// Called once per picture row with PicturePlan.Width indices; the row is
// only valid during the call. repeats: the row is the one handed over just
// before, unchanged (a run of filler rows), so what was made of that one
// serves again.
using PlannedRowSink = std::function<void(const std::uint8_t* row, bool repeats)>;

// With the PixelFile open as the input file, hands every row of the plan to
// sink in order, and closes the input file. A failed read ends in the error
// report, as every read of the conversion does.
void ReadPlannedRows(const PlannedRowSink& sink);

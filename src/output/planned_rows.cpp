/*
 * Turns the current PicturePlan into picture rows and fetches a page's palette by way of a work
 * file. The rows run top blank, top window, image, bottom window, bottom blank. One reused buffer
 * carries each image row to the sink, while the filler rows come from two buffers prepared before
 * the first call.
 */
#include "output/planned_rows.h"

#include <cstring>
#include <vector>

#include "files/file_slots.h"
#include "output/page_encoding.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/termination.h"

void TakePagePalette(const FinishedPage& page, std::uint8_t palette[kPaletteBytes]) {
  CreateWorkFile(kBigTmp);
  page.AppendPalette(page.Transparent);
  SlotClose(kInputSlot);
  CheckError();
  // The palette landed at the start of the fresh file but the slot stands behind it, so without
  // the seek the read would find no bytes.
  SlotSeek(kOutputSlot, 0);
  CheckError();
  SlotRead(kOutputSlot, palette, kPaletteBytes);
  CheckError();
  SlotClose(kOutputSlot);
  CheckError();
}

void ReadPlannedRows(const PlannedRowSink& sink) {
  const PicturePlanRecord& plan = PicturePlan;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(plan.Width), 0);
  std::vector<std::uint8_t> window_row(static_cast<std::size_t>(plan.Width), 0);
  // Window rows belong to screen pages only, which are at least 320 wide.
  if (plan.TopWindow + plan.BottomWindow > 0) std::memset(window_row.data() + 16, kTransparentIndex, 88);
  const std::vector<std::uint8_t> blank_row(static_cast<std::size_t>(plan.Width), 0);
  Ending.SectionNumber = kSectionEncoding;
  for (std::int32_t n = 0; n < plan.TopBlank; ++n) sink(blank_row.data(), n > 0);
  for (std::int32_t n = 0; n < plan.TopWindow; ++n) sink(window_row.data(), n > 0);

  StartPixelReader();
  PreloadPixelFile();
  TakeGroupsFromReadBuffer();
  std::uint8_t* at = row.data();
  // The margins are written once, before the loop, which overwrites just the ImageWidth bytes
  // between them. A right zero margin keeps the zeros that row was created with.
  std::memset(at + plan.LeftZero, kTransparentIndex, static_cast<std::size_t>(plan.LeftWindow));
  std::uint8_t* image = at + plan.LeftZero + plan.LeftWindow;
  std::memset(image + plan.ImageWidth, kTransparentIndex, static_cast<std::size_t>(plan.RightWindow));
  for (std::int32_t n = 0; n < plan.ImageRows; ++n) {
    TakePixelBytes(image, plan.ImageWidth);
    Ending.SectionNumber = kSectionEncoding;
    sink(at, false);
  }
  TakeGroupsFromFile();
  SlotClose(kInputSlot);
  CheckError();

  for (std::int32_t n = 0; n < plan.BottomWindow; ++n) sink(window_row.data(), n > 0);
  for (std::int32_t n = 0; n < plan.BottomBlank; ++n) sink(blank_row.data(), n > 0);
}

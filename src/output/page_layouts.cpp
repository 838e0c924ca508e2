/*
 * Decides where the images of a shared page land and copies them there. CurrentLayout picks the
 * layout from the settings, StartPage or PrepareSpriteCanvas makes the canvas, and PlaceImage
 * takes a position from PlaceOnPage and blits the decoded image. Page carries the page's size from
 * one image to the next, so StartPage has to come before the images of a split sheet, whose height
 * depends on the bands used so far.
 */
#include "output/page_layouts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/file_slots.h"
#include "output/composition_observer.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

PageRecord Page;
CompositionObserverRecord CompositionObserver;

namespace {

// Ten images share a band, and a begun band counts whole: 10 images give 1, 11 give 2 and 25 give
// 3.
std::int32_t Bands() { return (ArchiveLayout.ImageTotal - 1) / 10 + 1; }

struct SpriteFrame {
  std::int32_t left, top, right, bottom;  // inclusive
};
constexpr SpriteFrame kSpriteFrames[3] = {
    {16, 16, 87, 95}, {120, 24, 175, 76}, {224, 34, 263, 68}};

}  // namespace

// The order of the tests is the precedence: sheet mode overrides the full screen flags, and among
// those the first one set wins.
Layout CurrentLayout() {
  if (SetSettings.SheetMode != 0) {
    if (SetSettings.WallNumber > 0) return Layout::WallPage;
    return SetSettings.SplitFlag != 0 ? Layout::SplitSheet : Layout::Sheet;
  }
  if (SetSettings.FullScreen == 0) return Layout::OwnSize;
  if (SetSettings.PairFlag != 0) return Layout::Pair;
  if (SetSettings.SpriteViewsLeft > 0) return Layout::SpriteViews;
  if (SetSettings.WindowFlag != 0) return Layout::Window;
  if (SetSettings.CentredFlag != 0) return Layout::Centred;
  return Layout::OwnSize;
}

void StartPage() {
  Ending.SectionNumber = kSectionStartPage;
  ClearScreen();
  PrintText("Extracting");
  // Cleared even when the sheet canvas is kept, so the height of a split sheet is measured afresh.
  Page.LowestBand = 0;
  if (SetSettings.SheetCanvasMade != 0) return;
  if (SetSettings.WallNumber > 0) {
    PrintText(" wall #" + std::to_string(SetSettings.WallNumber));
    CreateBlankCanvas(8 * (1200 * Bands() - 80));
  } else {
    // Equals 320 x (30 x bands - 6), the height PlaceOnPage gives a full sheet: 3 bands make
    // 26880, or 84 rows. The wall canvas above is 4 rows taller and leaves SheetCanvasMade unset.
    CreateBlankCanvas(8 * (1200 * Bands() - 240));
    SetSettings.SheetCanvasMade = 1;
  }
  SlotClose(kOutputSlot);
  CheckError();
}

void PrepareSpriteCanvas() {
  Ending.SectionNumber = kSectionSpriteCanvas;
  PrintText("Extracting");
  if (CompositionObserver.CanvasBegun != nullptr) CompositionObserver.CanvasBegun();
  const std::int32_t size = kScreenWidth * kSpriteCanvasHeight;
  // The read buffer serves as scratch space here, so whatever it held is lost.
  std::memset(ReadBuffer.Bytes, 0, static_cast<std::size_t>(size));
  for (const SpriteFrame& frame : kSpriteFrames) {
    for (std::int32_t y = frame.top; y <= frame.bottom; ++y) {
      std::memset(ReadBuffer.Bytes + y * kScreenWidth + frame.left, 255,
                  static_cast<std::size_t>(frame.right - frame.left + 1));
    }
  }
  SlotCreateWorkFile(kOutputSlot, kF2Tmp);
  CheckError();
  SlotWrite(kOutputSlot, ReadBuffer.Bytes, size);
  CheckErrorAndTick();
  SlotClose(kOutputSlot);
  CheckError();
}

PagePlacement PlaceOnPage(Layout layout) {
  const std::int32_t height = ImageHeader.Height;
  PagePlacement at;
  switch (layout) {
    case Layout::Sheet: {
      const std::int32_t i = Conversion.ImageIndex - 1;
      const std::int32_t column = i % 10;
      const std::int32_t band = i / 10;
      Page.Width = kScreenWidth;
      Page.Height = 30 * (band + 1) - 6;
      at = {30 * column + 1, 30 * band, kScreenWidth, 0};
      break;
    }
    case Layout::SplitSheet: {
      // Fills a left block of 5 columns and 4 bands, then a right one. Image 20 lands at x 130, y
      // 90; image 21 has band 4, which becomes column 5, band 0, and lands at x 166, y 0.
      const std::int32_t i = Conversion.ImageIndex - 1;
      std::int32_t column = i % 5;
      std::int32_t band = i / 5;
      std::int32_t shift = 0;
      if (band > 3) {
        column += 5;
        band -= 4;
        shift = 6;
      }
      // The right block starts again at band 0, so without the maximum the page would shrink to
      // one band at image 21.
      Page.LowestBand = std::max(Page.LowestBand, band);
      Page.Width = kScreenWidth;
      Page.Height = 30 * (Page.LowestBand + 1) - 6;
      at = {30 * column + 10 + shift, 30 * band, kScreenWidth, 0};
      break;
    }
    case Layout::WallPage: {
      // Pieces count from 1, five to a row: piece 7 lands at x 66, y 60.
      const std::int32_t k = Conversion.WallPiece;
      Page.Width = kScreenWidth;
      Page.Height = height + 60;
      at = {65 * ((k - 1) % 5) + 1, k <= 5 ? 0 : 60, kScreenWidth, 0};
      break;
    }
    case Layout::SpriteViews: {
      const std::int32_t view = 3 - SetSettings.SpriteViewsLeft;  // 1, 2 or 3
      Page.Width = kScreenWidth;
      Page.Height = kSpriteCanvasHeight;
      at = {8 + 96 * (view - 1) - ImageHeader.OffsetX, 8 - ImageHeader.OffsetY, kScreenWidth,
            kSpriteCanvasHeight};
      break;
    }
    case Layout::Pair: {
      Page.Width = kPairCanvasWidth;
      Page.Height = kPairCanvasHeight;
      // An odd ImagesDone marks the left image; the other one starts 8 columns after the first
      // one's width.
      const bool first = (Conversion.ImagesDone % 2) != 0;
      at = {first ? 0 : Conversion.FirstPairWidth + 8, 0, kPairCanvasWidth, kPairCanvasHeight};
      break;
    }
    default:
      break;
  }
  return at;
}

void PlaceImage(Layout layout) {
  const PagePlacement at = PlaceOnPage(layout);
  // Just the top left corner is tested, and a CanvasHeight of 0 sets no lower limit. The test must
  // come before the casts below, where a negative position would wrap to a huge offset.
  const bool on_canvas = at.CanvasWidth > 0 && at.X >= 0 && at.Y >= 0 && at.X < at.CanvasWidth &&
                         (at.CanvasHeight <= 0 || at.Y < at.CanvasHeight);
  if (!on_canvas) {
    CloseSlotQuietly(kOutputSlot);
    return;
  }
  // For image 12 of a sheet, x 31 and y 30 give 30 x 320 + 31 = 9631.
  const std::uint32_t offset =
      static_cast<std::uint32_t>(at.Y) * static_cast<std::uint32_t>(at.CanvasWidth) +
      static_cast<std::uint32_t>(at.X);
  if (CompositionObserver.ImageCopied != nullptr) {
    CompositionObserver.ImageCopied(offset, static_cast<std::uint32_t>(at.CanvasWidth));
  }
  BlitImage(offset, static_cast<std::uint32_t>(at.CanvasWidth), ImageHeader.Width,
            ImageHeader.Height);
}

void ResetPage() { Page = PageRecord{}; }

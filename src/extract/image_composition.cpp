/*
 * Keeps the counters of the walk and decides when decoded images add up to a picture. For each
 * image the caller runs CountNextImage, NoteImageHeader, NoteDecodedImage and ComposeImage in that
 * order, since each relies on what the one before has set. File work happens only through the
 * steps handed in. An image that leaves its page unfinished reopens the archive for the next one;
 * one that completes it sets PictureReady and the picture's size.
 */
#include "extract/image_composition.h"

#include "extract/archive_layout.h"
#include "extract/set_classification.h"
#include "shell/conversion_state.h"

namespace {

void PageComplete(const CompositionSteps& steps, std::int32_t width, std::int32_t height) {
  steps.FinishPage(width, height);
  Conversion.PictureWidth = width;
  Conversion.PictureHeight = height;
  Conversion.PictureReady = 1;
}

void ComposePair(const CompositionSteps& steps) {
  // ImagesDone already includes this image, so an odd count is the first of a pair. Its size is
  // kept because the second image's header overwrites ImageHeader.
  if (Conversion.ImagesDone % 2 != 0) {
    steps.CreatePairCanvas();
    Conversion.FirstPairWidth = ImageHeader.Width;
    Conversion.FirstPairHeight = ImageHeader.Height;
    steps.Place(Layout::Pair);
    steps.ReopenArchive();
    return;
  }
  steps.OpenCanvas();
  steps.Place(Layout::Pair);
  PageComplete(steps, kPairCanvasWidth, kPairCanvasHeight);
}

void ComposeSheetOrWall(const CompositionSteps& steps) {
  const bool wall = SetSettings.WallNumber > 0;
  steps.OpenCanvas();
  if (wall && Conversion.WallPiece == 2) {
    // The second piece settles the count by its height: a first height of 64 and a second of 100
    // give 9 pieces, a second of 64 or less gives 10.
    SetSettings.WallPieceCount = ImageHeader.Height > SetSettings.WallPieceCount ? 9 : 10;
  }
  steps.Place(CurrentLayout());
  // The end of the set also completes a page, so a wall short of pieces is still written.
  const bool complete = Conversion.ImageIndex == Conversion.ImageEnd ||
                        (wall && Conversion.WallPiece >= SetSettings.WallPieceCount);
  if (!complete) {
    steps.ReopenArchive();
    return;
  }
  PageComplete(steps, Page.Width, Page.Height);
  if (wall) {
    SetSettings.FullScreen = 1;
    // The next image then counts as piece 1, which makes ConvertImage start a new page.
    Conversion.WallPiece = 0;
  } else {
    Conversion.PagePromoted = 1;
  }
}

void ComposeSpriteView(const CompositionSteps& steps) {
  // Lowered before placing, so the three views are placed with 2, 1 and 0 left.
  SetSettings.SpriteViewsLeft = static_cast<std::int16_t>(SetSettings.SpriteViewsLeft - 1);
  steps.OpenCanvas();
  steps.Place(Layout::SpriteViews);
  if (SetSettings.SpriteViewsLeft != 0) {
    steps.ReopenArchive();
    return;
  }
  // Back to 3 for the next group; at 0, ComposeImage would treat the next image as a picture of
  // its own.
  SetSettings.SpriteViewsLeft = 3;
  PageComplete(steps, kScreenWidth, kSpriteCanvasHeight);
}

}  // namespace

void BeginArchiveCounts() {
  Conversion.PictureNumber = 0;
  Conversion.ImageCount = 0;
  Conversion.ImagesDone = 0;
}

void CountSets() {
  // Two of the 190 images have no partner. Counting 192 positions gives each of them an empty
  // second place, and this must happen before BeginSet copies the total into ImageEnd.
  if (ArchiveLayout.MultiSet == 0 && SetSettings.PairFlag != 0 && ArchiveLayout.ImageTotal == 190) {
    SetSettings.OddPairState = 1;
    ArchiveLayout.ImageTotal = 192;
  }
  Conversion.SetsLeft = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;
}

void BeginSet() {
  Conversion.ImageIndex = 0;
  Conversion.SetsLeft = static_cast<std::int16_t>(Conversion.SetsLeft - 1);
  Conversion.WallPiece = 0;
  Conversion.PagePromoted = 0;
  // Comes before the lines below because it replaces the total and table start that they copy.
  if (ArchiveLayout.MultiSet != 0) SelectSet(ArchiveLayout.NextSetEntry);
  Conversion.ImageCount = ShownImageCount(ArchiveLayout.ImageTotal);
  Conversion.ImageEnd = ArchiveLayout.ImageTotal;
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
}

// Set entries are 4 bytes apart from offset 20, so the second set's entry lies at 24.
void EndSet() { ArchiveLayout.NextSetEntry += 4; }

void CountNextImage() {
  if (SetSettings.WallNumber > 0) {
    Conversion.WallPiece = static_cast<std::int16_t>(Conversion.WallPiece + 1);
  }
  Conversion.ImageIndex = static_cast<std::int16_t>(Conversion.ImageIndex + 1);
  Conversion.ImagesDone = static_cast<std::int16_t>(Conversion.ImagesDone + 1);
}

void NoteImageHeader() {
  if (Conversion.WallPiece == 1) {
    // A height of 1 would make the wall complete at its first piece, before the second could
    // settle the count; 2 keeps it open. WallPiece stays 0 outside walls.
    SetSettings.WallPieceCount = ImageHeader.Height == 1 ? 2 : ImageHeader.Height;
  }
}

void NoteDecodedImage() {
  Conversion.PictureWidth = ImageHeader.Width;
  Conversion.PictureHeight = ImageHeader.Height;
  Conversion.LastFormat = ImageHeader.Format;
  // The two single images of the 190-image pair file are written alone.
  if (SetSettings.OddPairState == 1 &&
      (Conversion.ImageIndex == 139 || Conversion.ImageIndex == 183)) {
    // State 2 marks a single image until its picture is written. The index steps over the empty
    // position, 139 to 140, and ImagesDone moves with it, so the next image is again the first of
    // a pair. NextImageEntry stays, as the empty position has no entry.
    SetSettings.OddPairState = 2;
    Conversion.ImageIndex = static_cast<std::int16_t>(Conversion.ImageIndex + 1);
    Conversion.ImagesDone = static_cast<std::int16_t>(Conversion.ImagesDone + 1);
    SetSettings.PairFlag = 0;
    SetSettings.FullScreen = 0;
  }
}

// Pairing takes precedence over sheets and walls, and those over sprite views. With none of them
// set, the decoded image is a picture as it stands.
void ComposeImage(const CompositionSteps& steps) {
  Conversion.PictureReady = 0;
  if (SetSettings.PairFlag != 0) {
    ComposePair(steps);
  } else if (SetSettings.SheetMode != 0) {
    ComposeSheetOrWall(steps);
  } else if (SetSettings.SpriteViewsLeft > 0) {
    ComposeSpriteView(steps);
  } else {
    Conversion.PictureReady = 1;
  }
}

void RestoreAfterSinglePairImage() {
  // Pictures other than the two single images pass through here unchanged.
  if (SetSettings.OddPairState != 2) return;
  SetSettings.OddPairState = 1;
  SetSettings.PairFlag = 1;
  SetSettings.FullScreen = 1;
}

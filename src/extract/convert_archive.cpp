#include "extract/convert_archive.h"

#include "extract/archive_layout.h"
#include "extract/conversion_questions.h"
#include "extract/image_decoders.h"
#include "extract/picture_palette.h"
#include "extract/set_classification.h"
#include "output/composition_observer.h"
#include "output/page_encoding.h"
#include "output/page_layouts.h"
#include "output/pcx_writer.h"
#include "output/picture_writer.h"
#include "output/pixel_reader.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "platform/file_slots.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {


void CloseArchiveAndOutput() {
  CloseSlotQuietly(kInputSlot);
  CloseSlotQuietly(kOutputSlot);
}

void PageComplete(std::int32_t width, std::int32_t height) {
  PromoteCanvas();
  // A page reads back whole even where its canvas was made smaller.
  if (width > 0 && height > 0) {
    ExtendPixelFile(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height));
  }
  Conversion.PictureWidth = width;
  Conversion.PictureHeight = height;
  Conversion.PictureReady = 1;
}

void ComposePair() {
  if (Conversion.ImagesDone % 2 != 0) {
    CreateBlankCanvas(kPairCanvasBytes);
    Conversion.FirstPairWidth = ImageHeader.Width;
    Conversion.FirstPairHeight = ImageHeader.Height;
    PlaceImage(Layout::Pair);
    OpenArchive();
    return;
  }
  OpenCanvasFile();
  PlaceImage(Layout::Pair);
  PageComplete(kPairCanvasWidth, kPairCanvasHeight);
}

void ComposeSheetOrWall() {
  const bool wall = SetSettings.WallNumber > 0;
  OpenCanvasFile();
  if (wall && Conversion.WallPiece == 2) {
    SetSettings.WallPieceCount = ImageHeader.Height > SetSettings.WallPieceCount ? 9 : 10;
  }
  PlaceImage(CurrentLayout());
  const bool complete = Conversion.ImageIndex == Conversion.ImageEnd ||
                        (wall && Conversion.WallPiece >= SetSettings.WallPieceCount);
  if (!complete) {
    OpenArchive();
    return;
  }
  PageComplete(Page.Width, Page.Height);
  if (wall) {
    SetSettings.FullScreen = 1;
    Conversion.WallPiece = 0;
  } else {
    Conversion.PagePromoted = 1;
  }
}

void ComposeSpriteView() {
  SetSettings.SpriteViewsLeft = static_cast<std::int16_t>(SetSettings.SpriteViewsLeft - 1);
  OpenCanvasFile();
  PlaceImage(Layout::SpriteViews);
  if (SetSettings.SpriteViewsLeft != 0) {
    OpenArchive();
    return;
  }
  SetSettings.SpriteViewsLeft = 3;
  PageComplete(kScreenWidth, kSpriteCanvasHeight);
}

// Whether the image just decoded finishes a picture, and its size.
void ComposeImage() {
  Conversion.PictureReady = 0;
  if (SetSettings.PairFlag != 0) {
    ComposePair();
  } else if (SetSettings.SheetMode != 0) {
    ComposeSheetOrWall();
  } else if (SetSettings.SpriteViewsLeft > 0) {
    ComposeSpriteView();
  } else {
    Conversion.PictureReady = 1;
  }
}

void RestoreAfterSinglePairImage() {
  if (SetSettings.OddPairState != 2) return;
  SetSettings.OddPairState = 1;
  SetSettings.PairFlag = 1;
  SetSettings.FullScreen = 1;
}

void WritePicture() {
  FinishedPage page;
  page.Width = Conversion.PictureWidth;
  page.Height = Conversion.PictureHeight;
  page.Transparent = !IsOpaqueFormat(Conversion.LastFormat);
  page.AppendPalette = AppendArchivePalette;
  const bool written = PictureOutput.Writer->WritePicture(page);
  RestoreAfterSinglePairImage();
  // A page that no picture can hold gives none, and the walk goes on.
  if (!written) OpenArchive();
}

void ConvertImage() {
  if (SetSettings.SpriteViewsLeft == 0 && SetSettings.SheetMode == 0) ClearScreen();
  if (SetSettings.WallNumber > 0) {
    Conversion.WallPiece = static_cast<std::int16_t>(Conversion.WallPiece + 1);
    if (Conversion.WallPiece == 1) {
      StartPage();
      Ending.SectionNumber = kSectionConverting;
    }
  }
  Conversion.ImageIndex = static_cast<std::int16_t>(Conversion.ImageIndex + 1);
  Conversion.ImagesDone = static_cast<std::int16_t>(Conversion.ImagesDone + 1);
  SeekImage();
  ReadImageHeader();
  if (Conversion.WallPiece == 1) {
    SetSettings.WallPieceCount = ImageHeader.Height == 1 ? 2 : ImageHeader.Height;
  }
  if (!IsStorageFormat(ImageHeader.Format)) return;

  Conversion.PictureWidth = ImageHeader.Width;
  Conversion.PictureHeight = ImageHeader.Height;
  CreateWorkFile(kF1Tmp);
  if (SetSettings.SpriteViewsLeft == 0 && SetSettings.SheetMode == 0) PrintText("Extracting");
  DecodeImage();
  SlotClose(kInputSlot);
  CheckError();
  SlotClose(kOutputSlot);
  CheckError();
  if (CompositionObserver.ImageDecoded != nullptr) CompositionObserver.ImageDecoded();
  Conversion.LastFormat = ImageHeader.Format;

  // The two single images of the 190-image pair file are written alone.
  if (SetSettings.OddPairState == 1 &&
      (Conversion.ImageIndex == 139 || Conversion.ImageIndex == 183)) {
    SetSettings.OddPairState = 2;
    Conversion.ImageIndex = static_cast<std::int16_t>(Conversion.ImageIndex + 1);
    Conversion.ImagesDone = static_cast<std::int16_t>(Conversion.ImagesDone + 1);
    SetSettings.PairFlag = 0;
    SetSettings.FullScreen = 0;
  }

  ComposeImage();
  if (Conversion.PictureReady != 0) WritePicture();
}

// One set: its questions, its pages and its images. False when the user
// declined and the conversion ends.
bool ConvertSet() {
  Conversion.ImageIndex = 0;
  Conversion.SetsLeft = static_cast<std::int16_t>(Conversion.SetsLeft - 1);
  Conversion.WallPiece = 0;
  Conversion.PagePromoted = 0;
  if (ArchiveLayout.MultiSet != 0) SelectSet(ArchiveLayout.NextSetEntry);

  Conversion.ImageCount = ShownImageCount(ArchiveLayout.ImageTotal);
  Conversion.ImageEnd = ArchiveLayout.ImageTotal;
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;

  if (Frontend.AskAboutSets == 1 && ArchiveLayout.MultiSet == 0 && Conversion.ImageCount > 1) {
    if (AskOneOrAll() == ImageChoice::Declined) {
      CloseArchiveAndOutput();
      return false;
    }
  }

  if (SetSettings.SpriteViewsLeft == 3) {
    ClearScreen();
    PrepareSpriteCanvas();
    Ending.SectionNumber = kSectionConverting;
  }
  if (SetSettings.SheetMode == 1 && SetSettings.WallNumber == 0) {
    StartPage();
    Ending.SectionNumber = kSectionConverting;
  }

  while (Conversion.ImageIndex < Conversion.ImageEnd) ConvertImage();

  // The finished page becomes the canvas of the next set.
  if (SetSettings.SheetCanvasMade != 0 && Conversion.PagePromoted != 0) DemotePixelFile();
  ArchiveLayout.NextSetEntry += 4;
  return true;
}

}  // namespace

void ConvertArchive() {
  Ending.SectionNumber = kSectionConverting;
  TakeGroupsFromFile();
  Conversion.PictureNumber = 0;
  Conversion.ImageCount = 0;
  Conversion.ImagesDone = 0;

  ClassifyArchive();
  OpenArchive();
  ReadArchiveHeader();
  if (ArchiveLayout.ArchiveTag == ArchiveLayout.ContentTag && Frontend.AskAboutSets == 1) {
    if (!AskSetsQuestion()) {
      CloseArchiveAndOutput();
      return;
    }
  }
  ResolveArchiveLayout();
  if (ArchiveLayout.MultiSet == 0 && SetSettings.PairFlag != 0 && ArchiveLayout.ImageTotal == 190) {
    SetSettings.OddPairState = 1;
    ArchiveLayout.ImageTotal = 192;
  }
  Conversion.SetsLeft = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;

  while (Conversion.SetsLeft > 0) {
    if (!ConvertSet()) return;
  }
  CloseArchiveAndOutput();
}

void ResetConversionState() {
  ResetConversionRecords();
  ResetPixelReader();
  ResetPixelCursor();
  ResetReadBuffer();
  ResetPcxWriter();
  ResetPage();
  PicturePlan = PicturePlanRecord{};
}

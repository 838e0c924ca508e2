#include "extract/convert_archive.h"

#include "extract/archive_layout.h"
#include "extract/conversion_questions.h"
#include "extract/image_composition.h"
#include "extract/image_decoders.h"
#include "extract/picture_palette.h"
#include "extract/set_classification.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "output/composition_observer.h"
#include "output/page_encoding.h"
#include "output/page_layouts.h"
#include "output/pcx_writer.h"
#include "output/picture_writer.h"
#include "output/pixel_reader.h"
#include "output/read_buffer.h"
#include "output/streamed_page.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {


void CloseArchiveAndOutput() {
  CloseInputAndOutputQuietly();
  ReleaseArchive();
}

void CreatePairCanvas() { CreateBlankCanvas(kPairCanvasBytes); }

// The canvas has to become the pixel file before that file can be extended; a 320 x 200 page is
// brought to 64000 bytes. The size test keeps a negative side from becoming a huge unsigned
// length.
void FinishPageFile(std::int32_t width, std::int32_t height) {
  PromoteCanvas();
  // A page reads back whole even where its canvas was made smaller.
  if (width > 0 && height > 0) {
    ExtendPixelFile(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height));
  }
}

// The functions are matched to the members of CompositionSteps by position. Several share one
// signature, so a swapped pair would still compile.
constexpr CompositionSteps kFileSteps = {CreatePairCanvas, OpenCanvasFile, PlaceImage, OpenArchive,
                                         FinishPageFile};

// streamed: the picture was begun as its image was decoded.
void WritePicture(bool streamed) {
  FinishedPage page;
  page.Width = Conversion.PictureWidth;
  page.Height = Conversion.PictureHeight;
  page.Transparent = !IsOpaqueFormat(Conversion.LastFormat);
  page.AppendPalette = AppendArchivePalette;
  page.OpenArchiveAgain = OpenArchive;
  bool written = true;
  if (streamed) {
    FinishStreamedPage(page);
  } else {
    written = PictureOutput.Writer->WritePicture(page);
  }
  RestoreAfterSinglePairImage();
  // A page that no picture can hold gives none, and the walk goes on.
  if (!written) OpenArchive();
}

// Whether the image about to be decoded is a picture of its own, placed on
// no page with others (so the picture is written as soon as it is decoded),
// decoded in bands that can go straight into its picture.
bool ImageStreams() {
  return SetSettings.PairFlag == 0 && SetSettings.SheetMode == 0 && SetSettings.SpriteViewsLeft <= 0 &&
         PageStreams(ImageHeader.Width, ImageHeader.Height) && DecodesInBands();
}

void ConvertImage() {
  if (SetSettings.SpriteViewsLeft == 0 && SetSettings.SheetMode == 0) ClearScreen();
  CountNextImage();
  if (SetSettings.WallNumber > 0 && Conversion.WallPiece == 1) {
    StartPage();
    Ending.SectionNumber = kSectionConverting;
  }
  SeekImage();
  ReadImageHeader();
  NoteImageHeader();
  if (!IsStorageFormat(ImageHeader.Format)) return;

  CreateWorkFile(kF1Tmp);
  if (SetSettings.SpriteViewsLeft == 0 && SetSettings.SheetMode == 0) PrintText("Extracting");
  // A picture of the image alone is encoded band by band as it is decoded;
  // the PixelFile stays empty.
  const bool streamed = ImageStreams();
  if (streamed) {
    SlotClose(kOutputSlot);
    CheckError();
    BeginStreamedPage();
  }
  DecodeImage(streamed ? StreamPageRows : nullptr);
  SlotClose(kInputSlot);
  CheckError();
  if (!streamed) {
    SlotClose(kOutputSlot);
    CheckError();
  }
  if (CompositionObserver.ImageDecoded != nullptr) CompositionObserver.ImageDecoded();
  NoteDecodedImage();
  ComposeImage(kFileSteps);
  if (Conversion.PictureReady != 0) WritePicture(streamed);
}

// One set: its questions, its pages and its images. False when the user
// declined and the conversion ends.
bool ConvertSet() {
  BeginSet();

  // Multi-set files have had their own question in ConvertArchive, so no file gets both.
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
  // A sheet has one page per set. Walls are left to ConvertImage, since one set can fill several
  // wall pages.
  if (SetSettings.SheetMode == 1 && SetSettings.WallNumber == 0) {
    StartPage();
    Ending.SectionNumber = kSectionConverting;
  }

  while (Conversion.ImageIndex < Conversion.ImageEnd) ConvertImage();

  // The finished page becomes the canvas of the next set.
  if (SetSettings.SheetCanvasMade != 0 && Conversion.PagePromoted != 0) DemotePixelFile();
  EndSet();
  return true;
}

// A conversion given up part-way, as a failure unwinds through it: its
// files closed, its work files deleted (the half-made picture is "big.tmp",
// never yet named as a picture) and its records reset, so the next archive
// starts as after a finished one.
void AbandonConversion() {
  CloseArchiveAndOutput();
  // The run's own work files only.
  for (const char* name : {kF1Tmp, kF2Tmp, kBigTmp}) WorkFileDelete(name);
  ErrorCode = 0;
  ResetConversionState();
}

}  // namespace

void ConvertArchive() {
  // A failure that leaves the conversion leaves nothing of it open.
  const OnUnwinding give_up(AbandonConversion);
  Ending.SectionNumber = kSectionConverting;
  TakeGroupsFromFile();
  BeginArchiveCounts();
  ClassifyArchive();
  ReleaseArchive();  // this conversion's archive is opened by its name
  OpenArchive();
  ReadArchiveHeader();
  if (ArchiveLayout.ArchiveTag == ArchiveLayout.ContentTag && Frontend.AskAboutSets == 1) {
    if (!AskSetsQuestion()) {
      CloseArchiveAndOutput();
      return;
    }
  }
  ResolveArchiveLayout();
  CountSets();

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

/*
 * Runs an archive through the conversion's steps with the file-making ones left empty, and records
 * its sets, image headers and the pictures that would result. WalkArchive resets the shared state,
 * classifies the archive and reads its header; WalkSets then takes each set and WalkImage each
 * image in it. The steps pass their results through globals such as Conversion, ImageHeader and
 * PicturePlan, so their order matters and two walks cannot overlap.
 */
#include "listing/archive_walk.h"

#include "extract/archive_layout.h"
#include "extract/convert_archive.h"
#include "extract/image_composition.h"
#include "extract/image_decoders.h"
#include "extract/set_classification.h"
#include "files/error_code.h"
#include "output/output_names.h"
#include "output/page_encoding.h"
#include "output/page_layouts.h"
#include "output/picture_writer.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

// The composition steps without their files: a page is only measured.
void NoFile() {}
void NoPageFile(std::int32_t, std::int32_t) {}
void MeasurePlace(Layout layout) { PlaceOnPage(layout); }

constexpr CompositionSteps kMeasuringSteps = {NoFile, NoFile, MeasurePlace, NoFile, NoPageFile};

// The picture the writer would make of the finished page, under the name
// the conversion would give it.
void ListPicture(ListedSet& set) {
  const PlannedPicture planned = PlanPicture(Conversion.PictureWidth, Conversion.PictureHeight);
  if (planned != PlannedPicture::NoPixels) {
    // The mark depends on the writer too: the same plan under a writer other than PCX is listed
    // without it.
    const bool beyond = planned == PlannedPicture::BeyondPcx && PictureOutput.Writer == &kPcxPictureWriter;
    set.Pictures.push_back({FormOutputName(), PicturePlan.Width, PicturePlan.Height, beyond});
    // Only a listed picture takes its name; a page with no pixels uses up none.
    TakeFormedName();
  }
  RestoreAfterSinglePairImage();
}

void WalkImage(ListedSet& set) {
  CountNextImage();
  SeekImage();
  ReadImageHeader();
  set.Images.push_back({Conversion.ImageIndex, ImageHeader.Width, ImageHeader.Height,
                        ImageHeader.OffsetX, ImageHeader.OffsetY, ImageHeader.Format});
  NoteImageHeader();
  // An image in any other format stays in the listing but never reaches the page.
  if (!IsStorageFormat(ImageHeader.Format)) return;
  NoteDecodedImage();
  ComposeImage(kMeasuringSteps);
  if (Conversion.PictureReady != 0) ListPicture(set);
}

void WalkSets(ArchiveListing& listing) {
  while (Conversion.SetsLeft > 0) {
    BeginSet();
    // Each sheet page starts with no band occupied.
    if (SetSettings.SheetMode == 1) ResetPage();
    // Added before its images are read, so a failure midway keeps the partial set.
    listing.Sets.emplace_back();
    while (Conversion.ImageIndex < Conversion.ImageEnd) WalkImage(listing.Sets.back());
    EndSet();
  }
}


}  // namespace

const char* SetKindName() {
  switch (CurrentLayout()) {
    case Layout::Sheet: return "Sheet";
    case Layout::SplitSheet: return "SplitSheet";
    case Layout::WallPage: return "WallPage";
    case Layout::SpriteViews: return "SpriteViews";
    case Layout::Pair: return "Pair";
    case Layout::Window: return "Window";
    case Layout::Centred: return "Centred";
    case Layout::OwnSize: break;
  }
  return "OwnSize";
}

bool WalkArchive(const std::string& directory, const std::string& name, ArchiveListing& listing) {
  ResetConversionState();
  Ending.SectionNumber = kSectionConverting;
  Dirs.InputDirectory = directory;
  Frontend.UseFullPaths = 1;
  Frontend.AskAboutSets = 0;
  Frontend.ArchiveName = name;
  BeginArchiveCounts();
  ClassifyArchive();
  // Set before the archive is opened, so even one that cannot be read has its kind listed.
  listing.Kind = SetKindName();

  // A failed read ends the walk at once; what was walked so far is kept.
  const OwnFailureLines own_lines;
  try {
    // Inside the try block, so the files are closed before the handler below runs.
    const OnUnwinding close_files(CloseInputAndOutputQuietly);
    OpenArchive();
    ReadArchiveHeader();
    ResolveArchiveLayout();
    CountSets();
    WalkSets(listing);
    CloseSlotQuietly(kInputSlot);
  } catch (const RunEnding& failure) {
    if (!failure.GivesUpArchive()) throw;
    listing.FailureCode = failure.Code;
    listing.FailureSection = failure.Section;
    ErrorCode = 0;
    return false;
  }
  return true;
}

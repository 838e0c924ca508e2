#pragma once
#include <cstdint>

#include "output/page_layouts.h"

// The rules by which the images of an archive, taken in table order, become
// pictures: the counters of each image, the pair, sheet, wall and sprite
// pages and when each is complete, and the 190-image pair file's single
// images. The conversion and the listing both follow them; the steps that
// touch work files are handed in, so the listing follows the same rules
// without writing anything.
struct CompositionSteps {
  void (*CreatePairCanvas)();
  void (*OpenCanvas)();
  void (*Place)(Layout layout);
  void (*ReopenArchive)();
  // The canvas holds the finished page of width x height.
  void (*FinishPage)(std::int32_t width, std::int32_t height);
};

// At the start of an archive: no picture and no image yet.
void BeginArchiveCounts();
// With the layout resolved: the sets to walk (and the 190-image pair file's
// 192 positions).
void CountSets();
// The next set: selected in a multi-set file, its counts and first entry.
void BeginSet();
// The set's entry is left behind.
void EndSet();
// Before the next image entry is read: its wall piece, index and count.
void CountNextImage();
// After its header is read: the first piece of a wall fixes the wall's
// first piece count.
void NoteImageHeader();
// After an image is decoded: records its format, and the two single images
// of the 190-image pair file leave their pairing.
void NoteDecodedImage();
// Places the image just decoded and sets Conversion.PictureReady (with
// PictureWidth and PictureHeight) when it finishes a picture.
void ComposeImage(const CompositionSteps& steps);
// After a picture is written: a single image of the 190-image pair file
// hands the pairing back.
void RestoreAfterSinglePairImage();

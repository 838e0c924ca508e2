#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/page_encoding.h"

// The pictures a conversion writes and where each image lies on them, seen
// by running the conversion itself with an observer on its composition and
// on its picture writer.

// One image as copied onto a page: its pixel (x, y) lands at page position
// Offset + y x Stride + x (rows that run past the page's right edge go on in
// its next row, as on the canvas).
struct PlacedImage {
  std::uint32_t ImagePosition = 0;  // of the image header in the archive
  std::uint32_t Offset = 0;
  std::uint32_t Stride = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

struct ReferencePicture {
  std::string Name;  // as the conversion names it
  PicturePlanRecord Plan;             // the page's place on the picture
  bool Transparent = false;           // palette entry 255 is the transparent pixel
  std::vector<PlacedImage> Images;    // in copy order: a later one covers an earlier
};

struct ObservedConversion {
  std::vector<ReferencePicture> Pictures;
  // Where the decoder of each image it decoded stopped (one past the last
  // byte it took), by image position. The pixels are not kept: the few
  // images an edit changes are decoded again, one at a time.
  std::unordered_map<std::uint32_t, std::uint32_t> DataEnds;
};

// Converts the archive named by Frontend.ArchiveName without questions into
// PCX pictures in the current directory and says what it wrote and where
// each image lies in the archive.
// A file failure ends in the error report and unwinds, as any conversion
// does.
ObservedConversion ConvertAndObserve();

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/conversion_state.h"

// An archive as the converter's own layout reader and decoders see it: every
// image entry of every set in walk order with the bytes its decoder took,
// and every stored offset with what it counts from, so a new archive can be
// laid out and checked against it. No image's pixels are held: they are
// decoded into the PixelFile, one image at a time, where they are needed.

struct StoredImage {
  std::int32_t Set = 0;    // from 1
  std::int32_t Entry = 0;  // from 1, within the set
  std::uint32_t Position = 0;  // of the image header
  std::uint32_t DataEnd = 0;   // one past the last byte the decoder took
  ImageHeaderRecord Header;
  bool Decoded = false;        // its storage format is one of the five
};

// A stored 32-bit offset: the value counts from Base (0, or the base of the
// set it belongs to).
struct StoredOffset {
  std::uint32_t Position = 0;
  std::uint32_t Base = 0;
  std::uint32_t Value = 0;  // as stored
};

// A run of bytes the reader takes as they are (headers, palette records).
struct StoredSpan {
  std::uint32_t Start = 0;
  std::uint32_t End = 0;
};

struct ArchiveContents {
  ArchiveLayoutRecord Layout;            // as resolved from the file header
  std::vector<std::int16_t> SetImages;   // images of each set
  std::vector<StoredImage> Images;
  std::vector<StoredOffset> Offsets;
  std::vector<StoredSpan> Fixed;         // header, set headers, palette records
  std::vector<std::string> PaletteBytes;  // the palette each set's pictures take
};

// How a walk goes. With Expected, the walk stops (false) when the file
// header resolves to another layout or a set holds another number of
// images, before anything else is read. Known, when set, may fill in an
// image (its DataEnd) from elsewhere, by its index in walk order; the
// images it leaves are decoded into the PixelFile, and Decoded, when set,
// is told of each while the closed PixelFile holds its pixels.
struct ContentsWalk {
  const ArchiveContents* Expected = nullptr;
  std::function<bool(std::size_t index, StoredImage& image)> Known;
  std::function<void(std::size_t index, const StoredImage& image)> Decoded;
};

class ReadOnlyFile;

// Walks the archive named by Frontend.ArchiveName (read from InputDirectory
// when UseFullPaths is set) with the converter's layout reader, decoding
// images into the PixelFile of the current directory. A file failure ends
// in the error report, as in a conversion; file is the same archive, open
// for the records the walk takes as they stand.
bool ReadArchiveContents(ReadOnlyFile& file, ArchiveContents& contents,
                         const ContentsWalk& walk = ContentsWalk{});

// The pixels of the image whose header lies at position in the archive
// named by Frontend.ArchiveName, as the converter decodes them: W x H in
// row order, a pixel the data did not reach being 255. A file failure ends
// in the error report.
void DecodeStoredImage(std::uint32_t position, std::vector<std::uint8_t>& pixels);

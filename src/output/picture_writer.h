#pragma once
#include <cstdint>

// The seam between the conversion and the picture formats: the conversion
// hands each finished page to the writer of the run's format and names no
// format itself.

// A finished page or single image: its pixels lie in the closed PixelFile,
// Width x Height in row order, laid out on its picture by the current
// layout (filler rows and margins are the writer's, from PlanPicture).
struct FinishedPage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Palette entry 255 is the transparent colour: the last image placed was
  // stored in a format that leaves pixels out.
  bool Transparent = false;
  // Appends the page's 768 palette bytes to the output file, when the writer
  // is ready for them; leaves the archive open again as the input file.
  void (*AppendPalette)(bool transparent) = nullptr;
  // Opens the archive again as the input file, as AppendPalette leaves it:
  // for a writer that takes the palette before the rows.
  void (*OpenArchiveAgain)() = nullptr;
};

struct PictureWriter {
  const char* Extension;  // of the picture names, with its dot
  // Writes the page as the next picture of the archive under its picture
  // name. False when the format cannot hold the page: nothing is written
  // and nothing reported, and the archive is left closed.
  // A picture given up half way leaves nothing of the writer's behind.
  bool (*WritePicture)(const FinishedPage& page);
};

extern const PictureWriter kPcxPictureWriter;
extern const PictureWriter kPngPictureWriter;

// The last step of every writer, with "big.tmp" written and closed: forms
// the picture name, replaces any file of that name by the work file and
// reports "Success!".
void NameFinishedPicture();

// The format of the run's pictures.
struct PictureOutputRecord {
  const PictureWriter* Writer = &kPcxPictureWriter;
  bool operator==(const PictureOutputRecord&) const = default;
};
extern PictureOutputRecord PictureOutput;

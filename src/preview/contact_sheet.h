#pragma once
#include <cstdint>
#include <string>

#include "output/picture_writer.h"
#include "preview/label_font.h"

// `--contact-sheet FILE.png`: every picture a conversion would write, as a
// thumbnail in a grid of cells with its name beneath, in one RGB PNG at
// most 4096 pixels wide. The sheet is composed one band (one row of cells)
// at a time and each band is compressed as soon as its cells are full, so
// memory holds a band, never the sheet nor the pictures.

struct ContactSheetPlan {
  std::int64_t Pictures = 0;
  int BoxWidth = 0;  // the room of a thumbnail (4:3)
  int BoxHeight = 0;
  const LabelFont* Font = nullptr;
  int CellWidth = 0;  // box, label and the gap after them
  int CellHeight = 0;
  int Columns = 0;  // cells in a row
  std::int64_t Rows = 0;
  std::int32_t Width = 0;  // of the sheet
  std::int64_t Height = 0;
};

// The sheet for so many pictures: thumbnails of 160 x 120 while the sheet
// stays modest, smaller (down to 48 x 36) for sheets of thousands of
// pictures, so that its size stays within what a viewer opens and a batch
// of thousands of archives is not slowed by compressing it.
ContactSheetPlan PlanContactSheet(std::int64_t pictures);

// A thumbnail: the picture (320 x 200 pages shown at 4:3) fitted into the
// box, never enlarged.
void ThumbnailSize(std::int32_t width, std::int32_t height, const ContactSheetPlan& plan,
                   std::int32_t& thumbnail_width, std::int32_t& thumbnail_height);

inline constexpr std::uint8_t kSheetBackground[3] = {40, 40, 40};
inline constexpr std::uint8_t kSheetLabel[3] = {230, 230, 230};

// Makes the sheet's file (hidden, beside dos_path) and writes its header;
// false (ErrorCode set) when the file cannot be made. shown_name names it
// in the lines a failure writes.
bool StartContactSheet(const std::string& dos_path, const std::string& shown_name, std::int64_t pictures);
// The pictures placed so far.
std::int64_t ContactSheetPictures();
// Writes the rest of the sheet (cells left empty by pictures that did not
// come) and puts the file in place; ErrorCode tells how that went.
void FinishContactSheet();
// Gives the sheet up: nothing of it is left (the endings).
void DropContactSheet();

// The writer that places each finished page on the sheet. A failure to
// write the sheet's file ends the run with one line naming the sheet.
extern const PictureWriter kContactSheetWriter;

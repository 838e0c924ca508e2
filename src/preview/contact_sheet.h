#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/stream_file.h"
#include "output/picture_writer.h"
#include "output/png_stream.h"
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

// The sheet being made: its file (under a hidden name until it is whole),
// the PNG stream into it and the band of cells being filled. While it is
// open, kContactSheetWriter places each finished page on it; a picture that
// fails half way leaves the sheet as it was, and a sheet given up unfinished
// (a failure that ends the run, the ending) leaves nothing of its file.
class ContactSheet {
 public:
  // shown_name names the sheet in the lines a failure writes.
  ContactSheet(const std::string& shown_name, std::int64_t pictures);
  ~ContactSheet();
  ContactSheet(const ContactSheet&) = delete;
  ContactSheet& operator=(const ContactSheet&) = delete;

  // Makes the sheet's file (hidden, beside dos_path) and writes its header;
  // false (ErrorCode set) when the file cannot be made. From here on a
  // failure to write the file ends the run with one line naming the sheet.
  bool Open(const std::string& dos_path);
  // The pictures placed so far.
  std::int64_t Pictures() const { return placed_; }
  // Places the page's thumbnail and its name in the next cell, as
  // kContactSheetWriter does with the open sheet.
  bool Place(const FinishedPage& page);
  // Writes the rest of the sheet (cells left empty by pictures that did not
  // come) and puts the file in place; ErrorCode tells how the renaming went.
  void Finish();

 private:
  void ClearBand();
  void WriteBand();
  void WriteRows(const std::uint8_t* rows, std::int64_t count);
  void WriteToFile(const std::uint8_t* bytes, std::size_t length);

  ContactSheetPlan plan_;
  std::string shown_name_;
  StreamFile file_;
  std::unique_ptr<PngStream> png_;
  std::vector<std::uint8_t> band_;  // one row of cells, RGB
  std::int64_t placed_ = 0;
  std::int64_t bands_written_ = 0;
};

// The writer that places each finished page on the open sheet.
extern const PictureWriter kContactSheetWriter;

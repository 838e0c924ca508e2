#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pack/picture_bytes.h"

// A picture as the packer reads it back, by its colours: the header first
// (so a picture of the wrong size is refused before any pixel is read or
// any row set aside), then one row at a time, never the whole picture.
// Every pixel is red, green, blue and alpha (255 opaque, 0 transparent);
// a picture that stores palette indices gives them too.
struct PictureHeader {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // The pixels are palette indices: a PNG of colour type 3, a PCX of 1 to
  // 8 bits in one plane or of 1 bit in several.
  bool Indexed = false;
  // Indexed: red, green, blue, alpha of each entry (at most 256 entries;
  // every index of the picture names one of them).
  std::vector<std::uint8_t> Palette;
  // What kind of picture it is, as the messages name it ("an RGB PNG").
  std::string Kind;
};

struct PictureRow {
  const std::uint8_t* Colours = nullptr;  // Width x 4 bytes: red, green, blue, alpha (see TakeIndicesOnly)
  const std::uint8_t* Indices = nullptr;  // Width indices when the picture is indexed, else nullptr
};

class PictureReader {
 public:
  virtual ~PictureReader() = default;
  const PictureHeader& Header() const { return header_; }
  // The next row from the top; false with Error set when the file is
  // damaged or ends early. The row stays valid until the next call.
  virtual bool NextRow(PictureRow& row) = 0;
  const std::string& Error() const { return error_; }
  // An indexed picture's rows from now on give only their indices (Colours
  // nullptr): a reader of the conversion's own pictures needs no more.
  void TakeIndicesOnly() { indices_only_ = header_.Indexed; }

 protected:
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  PictureHeader header_;
  std::string error_;
  bool indices_only_ = false;
};

// More pixels than any picture a conversion writes (an image of 1020 x 32767
// is the largest): a file that declares more is refused from its header.
inline constexpr std::int64_t kLargestPicture = std::int64_t{1} << 26;

// Reads the header of a PCX picture: version 5 or earlier, run-length
// encoded or plain; 1, 2, 4 or 8 bits in one plane (the 256-colour palette
// at the end, the 16-colour one in the header, or grey levels when an 8-bit
// picture has no palette), 1 bit in 2 to 4 planes, and 24 or 32 bits
// (three or four planes of 8 bits: red, green, blue and alpha). nullptr
// with why set when it cannot be read. The bytes must outlive the reader.
std::unique_ptr<PictureReader> OpenPcxPicture(PictureBytes& bytes, std::string& why);
// Reads the header of a PNG picture of any colour type and bit depth,
// interlaced or not; 16-bit samples are scaled to 8 bits.
std::unique_ptr<PictureReader> OpenPngPicture(PictureBytes& bytes, std::string& why);

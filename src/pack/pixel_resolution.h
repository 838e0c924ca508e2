#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pack/picture_reader.h"

// Which entry of the archive's palette each pixel of an edited picture
// stands for, a row at a time:
// - a pixel whose colour is the one the conversion wrote there keeps the
//   conversion's index, so a picture saved unedited gives the archive back
//   whatever its file looks like (palette reordered, trimmed or dropped);
// - in a palette picture whose palette holds the archive's colours entry
//   for entry (perhaps trimmed at the end), any other opaque pixel takes
//   its stored index, as painted, even where several entries hold its
//   colour (an index changed where the colour did not may be the editor's
//   own doing: GIMP rewrites the pixels around a stroke with the first
//   entry of their colour);
// - any other visible pixel takes the one entry that holds its colour;
// - a transparent pixel (alpha 0) is index 255 on an image stored in a
//   transparent format.
// With keep_indices (--ignore-palette) a palette picture's indices are
// taken as they stand, unless its palette turns out to be reordered.
// Whatever cannot be had without doubt is refused, in words that say what
// the editor did and how to get past it.
class PixelResolver {
 public:
  // archive_palette: the 768 bytes of the conversion's picture; transparent:
  // entry 255 is the transparent pixel there.
  PixelResolver(const std::uint8_t* archive_palette, bool transparent, bool keep_indices,
                const PictureHeader& picture);

  // Sets out[x] for the pixels of row y: converted is what the conversion
  // wrote there, formats the storage format of the image each pixel shows
  // (0: it lies on no image). Returns how many pixels from the left were
  // resolved: the width, or the place of the first that cannot be, whose
  // refusal Refusal() then gives.
  std::size_t Resolve(std::int32_t y, const PictureRow& row, const std::uint8_t* converted,
                      const std::uint8_t* formats, std::uint8_t* out);
  // After a refusal whose words depend on whether the picture's indices
  // are the archive's: true while further rows can still tell, to be given
  // to Look.
  bool WantsMoreRows() const;
  void Look(const PictureRow& row, const std::uint8_t* converted);
  // The refusal, without the picture's name.
  std::string Refusal() const;

 private:
  enum class Fault { None, OffImage, NotHeld, Repeated, HalfTransparent, TransparentInOpaque, Reordered };
  bool Matches(std::uint32_t colour, std::uint8_t converted) const {
    return colour == opaque_[converted] || ((colour >> 24) == 0 && transparent_ && converted == 255);
  }
  // Notes an opaque pixel that shows the conversion's colour through
  // another index of a palette that is not the archive's: the editor put
  // the palette in another order, so the indices are not the archive's. (A
  // palette that holds the archive's colours entry for entry, perhaps
  // trimmed, keeps the archive's indices whatever was painted.)
  void NoteMoved(std::size_t x, const PictureRow& row, const std::uint8_t* converted);
  void Refuse(Fault fault, std::size_t x, std::int32_t y, const std::uint8_t* colour);

  std::array<std::uint32_t, 256> opaque_{};  // each entry's colour, alpha 255
  // (red, green, blue) << 8 | entry, in order, for finding a colour's entries
  std::array<std::uint32_t, 256> by_colour_{};
  const bool transparent_;
  const bool keep_indices_;
  const PictureHeader& picture_;
  // The picture's palette holds the archive's colours entry for entry: its
  // indices are the archive's.
  bool palette_is_archives_ = false;
  // Every entry of the picture's palette shows what the archive's entry of
  // that index does: a row of the conversion's indices resolves to them.
  bool entries_match_ = false;
  bool moved_ = false;

  Fault fault_ = Fault::None;
  std::size_t fault_x_ = 0;
  std::int32_t fault_y_ = 0;
  std::uint8_t fault_colour_[4] = {};
  std::uint8_t fault_format_ = 0;
  std::uint8_t fault_index_ = 0;
  std::uint8_t fault_converted_ = 0;
  std::vector<int> fault_entries_;
};

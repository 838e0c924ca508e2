/*
 * Turns an edited picture's rows back into archive palette indices, using the row the conversion
 * wrote and the image format at each pixel. The constructor compares the palettes and sorts the
 * archive's colours for searching; Resolve then settles a row pixel by pixel and stops at the
 * first it cannot store. For some faults WantsMoreRows asks that the remaining rows go through
 * Look, because the advice in Refusal depends on whether the picture's indices still are the
 * archive's.
 */
#include "pack/pixel_resolution.h"

#include <algorithm>
#include <cstring>

#include "extract/image_decoders.h"

namespace {

// Copied byte for byte, as Opaque does, so the two compare equal on any byte order. The number is
// good only for such comparisons; searching uses RgbKey.
std::uint32_t ColourAt(const std::uint8_t* colours, std::size_t x) {
  std::uint32_t colour;
  std::memcpy(&colour, colours + 4 * x, 4);
  return colour;
}

std::uint32_t Opaque(const std::uint8_t* rgb) {
  const std::uint8_t bytes[4] = {rgb[0], rgb[1], rgb[2], 255};
  std::uint32_t colour;
  std::memcpy(&colour, bytes, 4);
  return colour;
}

std::uint32_t RgbKey(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

std::string Place(std::size_t x, std::int32_t y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string Rgb(const std::uint8_t* colour) {
  return std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " + std::to_string(colour[2]);
}

// "entries 0, 41 and 72 all hold", "entries 2 and 66 both hold".
std::string EntriesHolding(const std::vector<int>& entries) {
  std::string text = "entries ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += i + 1 == entries.size() ? " and " : ", ";
    text += std::to_string(entries[i]);
  }
  // Meant for two entries or more, which is what a Repeated fault holds.
  return text + (entries.size() == 2 ? " both hold" : " all hold");
}

}  // namespace

PixelResolver::PixelResolver(const std::uint8_t* archive_palette, bool transparent, bool keep_indices,
                             const PictureHeader& picture)
    : transparent_(transparent), keep_indices_(keep_indices && picture.Indexed), picture_(picture) {
  for (int entry = 0; entry < 256; ++entry) {
    const std::uint8_t* rgb = archive_palette + 3 * entry;
    opaque_[static_cast<std::size_t>(entry)] = Opaque(rgb);
    // Colour above, entry number below: 1 2 3 at entry 5 becomes 0x01020305. Sorting therefore
    // puts entries of the same colour side by side, lowest number first.
    by_colour_[static_cast<std::size_t>(entry)] = RgbKey(rgb) << 8 | static_cast<std::uint32_t>(entry);
  }
  std::sort(by_colour_.begin(), by_colour_.end());
  // Both start false for a picture without indices. Otherwise one differing entry clears them, and
  // a picture with a shorter palette is judged by the entries it has.
  palette_is_archives_ = picture.Indexed;
  entries_match_ = picture.Indexed;
  for (std::size_t entry = 0; 4 * entry < picture.Palette.size(); ++entry) {
    // Only red, green and blue are compared here, while the next line has Matches judge the whole
    // entry, alpha included.
    palette_is_archives_ = palette_is_archives_ && std::memcmp(&picture.Palette[4 * entry], archive_palette + 3 * entry, 3) == 0;
    entries_match_ = entries_match_ && Matches(ColourAt(picture.Palette.data(), entry), static_cast<std::uint8_t>(entry));
  }
}

void PixelResolver::NoteMoved(std::size_t x, const PictureRow& row, const std::uint8_t* converted) {
  if (moved_ || palette_is_archives_ || row.Indices == nullptr) return;
  const std::uint8_t index = row.Indices[x];
  // The pixel still shows the converted entry's colour but through another index, so the editor
  // has renumbered the palette. If 7 was red and the pixel is now 3, also red, that is proof. With
  // the archive's own palette it would only be another entry of the same colour, hence the early
  // return above.
  if (index != converted[x] && ColourAt(row.Colours, x) == opaque_[converted[x]]) moved_ = true;
}

void PixelResolver::Refuse(Fault fault, std::size_t x, std::int32_t y, const std::uint8_t* colour) {
  fault_ = fault;
  fault_x_ = x;
  fault_y_ = y;
  // The colour is copied because the row it lies in lasts only until the next one is read.
  std::memcpy(fault_colour_, colour, 4);
}

// Returns the width when the whole row could be stored, otherwise the column of the refused pixel;
// out is filled only up to there.
std::size_t PixelResolver::Resolve(std::int32_t y, const PictureRow& row, const std::uint8_t* converted,
                                   const std::uint8_t* formats, std::uint8_t* out) {
  const std::size_t width = static_cast<std::size_t>(picture_.Width);
  const std::uint8_t* const indices = row.Indices;
  // Most rows of an edited picture are as the conversion wrote them.
  if (entries_match_ && std::memcmp(indices, converted, width) == 0) {
    // Equal indices prove an unchanged row only while each entry still means what it did, which is
    // why entries_match_ is asked first. It also implies an indexed picture, so indices is not
    // null.
    std::memcpy(out, converted, width);
    return width;
  }
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t colour = ColourAt(row.Colours, x);
    const std::uint8_t was = converted[x];
    const std::uint8_t alpha = row.Colours[4 * x + 3];
    NoteMoved(x, row, converted);
    Fault fault = Fault::None;
    // Here the index counts, not the colour, so a changed palette is accepted. Pixels that are not
    // opaque go on to the tests by colour.
    if (keep_indices_ && alpha == 255) {
      const std::uint8_t index = indices[x];
      if (index != was && colour == opaque_[was] && !palette_is_archives_) {
        fault = Fault::Reordered;
        fault_index_ = index;
        fault_converted_ = was;
      } else if (formats[x] == 0 && index != was) {
        // Format 0 marks a pixel outside every image; there only the converted index is accepted.
        fault = Fault::OffImage;
      } else {
        out[x] = index;
        continue;
      }
    } else if (Matches(colour, was)) {
      // Tried before the other tests by colour, so an untouched margin passes and an untouched
      // pixel keeps its entry even when several hold the same colour.
      out[x] = was;
      continue;
    } else if (formats[x] == 0) {
      fault = Fault::OffImage;
    } else if (palette_is_archives_ && alpha == 255) {
      // A colour painted in a picture that keeps the archive's indices: its
      // index is what was painted, whichever other entries hold that colour.
      out[x] = indices[x];
      continue;
    } else if (alpha == 0) {
      if (!IsOpaqueFormat(formats[x])) {
        // Erased pixels are stored as index 255, except in formats that have no transparency.
        out[x] = 255;
        continue;
      }
      fault = Fault::TransparentInOpaque;
      fault_format_ = formats[x];
    } else if (alpha != 255) {
      fault = Fault::HalfTransparent;
    } else {
      // The low byte is 0, so the search lands on the lowest entry of the colour. For 1 2 3 it
      // looks from 0x01020300 and finds 0x01020305 and 0x01020309 if entries 5 and 9 hold it.
      const std::uint32_t key = RgbKey(row.Colours + 4 * x) << 8;
      auto found = std::lower_bound(by_colour_.begin(), by_colour_.end(), key);
      fault_entries_.clear();
      for (; found != by_colour_.end() && (*found >> 8) == (key >> 8); ++found) {
        fault_entries_.push_back(static_cast<int>(*found & 0xFF));
      }
      // Only a single match is taken. With two or more the colour alone cannot tell which entry
      // was meant, and the list is kept for the message.
      if (fault_entries_.size() == 1) {
        out[x] = static_cast<std::uint8_t>(fault_entries_[0]);
        continue;
      }
      fault = fault_entries_.empty() ? Fault::NotHeld : Fault::Repeated;
    }
    Refuse(fault, x, y, row.Colours + 4 * x);
    // The rest of the row may still tell how the picture's indices stand.
    for (std::size_t rest = x + 1; rest < width; ++rest) NoteMoved(rest, row, converted);
    return x;
  }
  return width;
}

bool PixelResolver::WantsMoreRows() const {
  // Only these two refusals may suggest packing the indices as they stand. Once moved_ is set that
  // advice is ruled out, and further rows would add nothing.
  return (fault_ == Fault::NotHeld || fault_ == Fault::Repeated) && picture_.Indexed && !moved_;
}

void PixelResolver::Look(const PictureRow& row, const std::uint8_t* converted) {
  // Searches for moved indices only: it resolves nothing and leaves the recorded fault alone.
  for (std::size_t x = 0; x < static_cast<std::size_t>(picture_.Width) && !moved_; ++x) NoteMoved(x, row, converted);
}

std::string PixelResolver::Refusal() const {
  const std::string place = Place(fault_x_, fault_y_);
  // Packing the indices as they stand is right only for a palette picture
  // whose indices are still the archive's.
  const bool indices_right = picture_.Indexed && !moved_;
  // Depends on the rows seen so far, so ask for the message after Look has had the rows
  // WantsMoreRows called for.
  const std::string pack_indices =
      indices_right ? ", or, if the picture's palette was changed on purpose, pack its indices as they stand with "
                      "--ignore-palette"
                    : "";
  switch (fault_) {
    case Fault::None:
      return "";
    case Fault::OffImage:
      return place + " lies on no image: margins, frames and empty cells are not stored in the archive; leave them "
                     "as the conversion wrote them";
    case Fault::NotHeld:
      return place + " is " + Rgb(fault_colour_) + ", which the archive's palette does not hold: paint with a colour " +
             "of the palette" + pack_indices;
    case Fault::Repeated:
      return place + " is " + Rgb(fault_colour_) + ", which " + EntriesHolding(fault_entries_) +
             ": save as an indexed picture that keeps the palette (GIMP: Image > Mode > Indexed, use the palette of "
             "the picture)" + pack_indices;
    case Fault::HalfTransparent:
      return place + " is " + Rgb(fault_colour_) + " at alpha " + std::to_string(fault_colour_[3]) +
             ", half transparent, which the archive cannot store (the editor blended it, as a soft brush or "
             "smoothing does): paint it fully opaque or erase it fully";
    case Fault::TransparentInOpaque:
      return place + " is transparent, but the image there is stored in format " + std::to_string(fault_format_) +
             ", which has no transparent pixels: paint it with a colour of the palette";
    case Fault::Reordered:
      return place + " shows the colour the conversion wrote there through palette entry " +
             std::to_string(fault_index_) + ", where the archive has entry " + std::to_string(fault_converted_) +
             ": the editor reordered the picture's palette, so its indices are not the archive's; pack it without "
             "--ignore-palette";
  }
  return "";
}

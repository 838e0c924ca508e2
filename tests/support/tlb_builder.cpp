/*
 * Builds TLB archives in memory for tests and encodes the pictures that go into them. MakeTlbImage
 * picks the encoder for a format, and the resulting images, grouped in a TlbSet, go to one of the
 * two archive builders. Both reserve the entry table first, then append each block and write its
 * offset into the table, so the vector's size is the next free offset throughout. Bytes around
 * offset 30 need care, since their value must be zero or non-zero depending on whether there is a
 * palette.
 */
#include "support/tlb_builder.h"

#include <cstdlib>

namespace {

constexpr std::uint32_t kSingleTag = 0x31424C54;   // archive tag of single-set files
constexpr std::uint32_t kContentTag = 0x7A7A7A01;  // content tag (differs from kSingleTag)

// Stores the low byte first and grows the vector when needed. Negative values keep their two's
// complement form: -2 becomes FE FF.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value) {
  if (out.size() < at + 2) out.resize(at + 2, 0);
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Overwrites bytes already there, which is how a reserved table entry gets its offset once that is
// known.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  if (out.size() < at + 4) out.resize(at + 4, 0);
  for (int n = 0; n < 4; ++n) out[at + n] = static_cast<std::uint8_t>((value >> (8 * n)) & 0xFF);
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// An 8-byte header comes before the encoded pixels; dy is stored ahead of dx.
std::vector<std::uint8_t> ImageBytes(const TlbImage& image) {
  std::vector<std::uint8_t> bytes(8, 0);
  Put16(bytes, 0, image.height);
  Put16(bytes, 2, image.dy);
  Put16(bytes, 4, image.dx);
  bytes[6] = image.width_code;
  bytes[7] = image.format;
  Append(bytes, image.data);
  return bytes;
}

std::vector<std::uint8_t> PaletteBytes(const TlbPalette& palette) {
  std::vector<std::uint8_t> bytes(8, 0);
  Put16(bytes, 0, 0);
  Put16(bytes, 2, palette.first);
  Put16(bytes, 4, palette.count);
  Put16(bytes, 6, 0);
  Append(bytes, palette.colours);
  return bytes;
}

// Pads out to the next multiple of 65536 (so that an entry's low half is 0).
void AlignTo64K(std::vector<std::uint8_t>& out) {
  // A size of 40 becomes 65536, while 65536 itself stays as it is.
  out.resize((out.size() + 0xFFFF) & ~std::size_t{0xFFFF}, 0);
}

}  // namespace

std::vector<std::uint8_t> BuildSingleSetTlb(const TlbSet& set, bool extra_entry) {
  const bool palette = set.palette.has_value();
  const std::size_t images = set.images.size();
  // Entry table: [extra] [palette] images, from offset 16.
  std::size_t table_start = 16;
  std::size_t palette_entry = 0;
  std::int32_t entry_count = static_cast<std::int32_t>(images);
  if (palette) {
    entry_count += 1;
    palette_entry = 16;
    // The palette's entry pushes the images back to 20, and the extra one pushes both back by 4
    // more. Three images with both give 5 entries, the palette's at 20 and the images' at 24, 28
    // and 32. The extra slot at 16 stays 0.
    table_start = 20;
    if (extra_entry) {
      entry_count += 1;
      palette_entry = 20;
      table_start = 24;
    }
  } else if (extra_entry) {
    entry_count += 1;  // the extra entry only lowers the count
  }
  std::vector<std::uint8_t> out;
  Put32(out, 0, kSingleTag);
  Put32(out, 4, 0);
  Put16(out, 8, entry_count);
  Put16(out, 10, extra_entry ? 1 : 0);
  Put32(out, 12, kContentTag);
  const std::size_t table_end = table_start + 4 * images;
  // Keeps offsets 30 to 33 inside the header area even for a short table, so no image data can
  // land there.
  out.resize(std::max<std::size_t>(table_end, 34), 0);
  if (palette) {
    // A table too short to cover offset 30 gets a non-zero test value of its own.
    if (table_end <= 30) out[30] = 1;
  }
  for (std::size_t i = 0; i < images; ++i) {
    const std::size_t entry = table_start + 4 * i;
    // Without a palette the test value must read 0: an entry at 32 then
    // points to a multiple of 65536.
    if (!palette && entry == 32) AlignTo64K(out);
    // Here the table ends at 32, as with three images, or two and the extra entry. Offset 30 is
    // then the high half of the last entry, which is 0 for offsets below 65536, so the byte just
    // after the table is set instead.
    if (palette && entry == 28 && table_end <= 32) out[32] = 1;
    // The offset is taken after any padding above and before the image is appended.
    Put32(out, entry, static_cast<std::uint32_t>(out.size()));
    Append(out, ImageBytes(set.images[i]));
  }
  if (palette) {
    // The palette is stored behind the images although its entry stands before theirs.
    Put32(out, palette_entry, static_cast<std::uint32_t>(out.size()));
    Append(out, PaletteBytes(*set.palette));
  }
  return out;
}

std::vector<std::uint8_t> BuildMultiSetTlb(const std::vector<TlbSet>& sets, bool with_palette) {
  std::vector<std::uint8_t> out;
  const std::size_t count = sets.size();
  Put32(out, 0, kContentTag);
  Put32(out, 4, 0);
  Put16(out, 8, static_cast<std::int32_t>(count + (with_palette ? 1 : 0)));
  Put16(out, 10, 0);
  Put32(out, 12, kContentTag);
  // Set entries start at 20 and the slot at 16 stays 0, with or without a palette.
  const std::size_t table_end = 20 + 4 * count;
  out.resize(std::max<std::size_t>(table_end, 34), 0);
  if (with_palette) {
    if (table_end <= 30) out[30] = 1;
    // Three sets end the table at exactly 32, the same case as in BuildSingleSetTlb.
    if (table_end == 32) out[32] = 1;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t entry = 20 + 4 * k;
    // Only the fourth set has its entry at 32 (20 + 4 * 3), so the padding happens at most once.
    if (!with_palette && entry == 32) AlignTo64K(out);
    const std::size_t base = out.size();
    Put32(out, entry, static_cast<std::uint32_t>(base));
    const TlbSet& set = sets[k];
    std::vector<std::uint8_t> block;
    // The count includes the palette, whose entry is at 16 in the block.
    Put16(block, 8, static_cast<std::int32_t>(set.images.size() + 1));
    block.resize(20 + 4 * set.images.size(), 0);
    for (std::size_t i = 0; i < set.images.size(); ++i) {
      // Offsets inside a block count from the block's own start, not the file's. With two images
      // the table ends at 28, so the first image's entry is 28 wherever the block lands.
      Put32(block, 20 + 4 * i, static_cast<std::uint32_t>(block.size()));
      Append(block, ImageBytes(set.images[i]));
    }
    Put32(block, 16, static_cast<std::uint32_t>(block.size()));
    // A set without a palette still gets a default palette block, so the counted entry at 16
    // points to one.
    Append(block, PaletteBytes(set.palette.value_or(TlbPalette{})));
    Append(out, block);
  }
  return out;
}

// Gathers every fourth pixel, plane by plane: pixels 0 to 7 come out as 0 4 1 5 2 6 3 7. The
// picture is taken as one long row, so columns keep to their planes only when the width is a
// multiple of 4.
std::vector<std::uint8_t> EncodeWholePlanes(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size());
  for (std::size_t plane = 0; plane < 4; ++plane) {
    for (std::size_t p = plane; p < pixels.size(); p += 4) out.push_back(pixels[p]);
  }
  return out;
}

std::vector<std::uint8_t> EncodeLayered(const std::vector<std::uint8_t>& layer1,
                                        const std::vector<std::uint8_t>& layer2) {
  std::vector<std::uint8_t> out = EncodeWholePlanes(layer1);
  // The reader takes layer 1 in whole 8-byte groups; layer 2 follows them.
  out.resize((out.size() + 7) / 8 * 8, 0);
  Append(out, EncodeWholePlanes(layer2));
  return out;
}

// Splits each row into its four planes, then packs the whole stream at once, so a run may go on
// across planes and rows.
std::vector<std::uint8_t> EncodePackedRows(const std::vector<std::uint8_t>& pixels, int width,
                                           int height) {
  std::vector<std::uint8_t> stream;
  for (int y = 0; y < height; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int x = plane; x < width; x += 4) stream.push_back(pixels[y * width + x]);
    }
  }
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < stream.size()) {
    std::size_t run = 1;
    while (i + run < stream.size() && run < 129 && stream[i + run] == stream[i]) ++run;
    if (run >= 2) {
      // Runs of 2 to 129 give codes 255 down to 128. Literals of 1 to 128 give 0 to 127, so the
      // two never overlap.
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(stream[i]);
      i += run;
      continue;
    }
    std::size_t literal = 1;
    // A literal stops before the next equal pair, leaving it to become a run: 1 2 3 3 is stored as
    // 01 01 02, then FF 03.
    while (i + literal < stream.size() && literal < 128 &&
           !(i + literal + 1 < stream.size() && stream[i + literal] == stream[i + literal + 1])) {
      ++literal;
    }
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(i),
               stream.begin() + static_cast<std::ptrdiff_t>(i + literal));
    i += literal;
  }
  return out;
}

// Stores a whole plane before the next, with 255 as the transparent pixel. A code of 1 to 127 is
// followed by that many pixels, 128 to 255 skips 256 minus the code, and 0 ends the row. The row
// 255 255 5 255 becomes FE 01 05 00.
std::vector<std::uint8_t> EncodeSparseRuns(const std::vector<std::uint8_t>& pixels, int width,
                                           int height) {
  std::vector<std::uint8_t> out;
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < height; ++y) {
      if (width == 0) continue;
      std::vector<std::uint8_t> row;
      for (int x = plane; x < width; x += 4) row.push_back(pixels[y * width + x]);
      std::size_t i = 0;
      // Trailing transparent pixels need no code: the row simply ends.
      std::size_t end = row.size();
      while (end > 0 && row[end - 1] == 255) --end;
      while (i < end) {
        std::size_t run = 0;
        if (row[i] == 255) {
          while (i + run < end && run < 128 && row[i + run] == 255) ++run;
          out.push_back(static_cast<std::uint8_t>(256 - run));
        } else {
          while (i + run < end && run < 127 && row[i + run] != 255) ++run;
          out.push_back(static_cast<std::uint8_t>(run));
          out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                     row.begin() + static_cast<std::ptrdiff_t>(i + run));
        }
        i += run;
      }
      // Written even when the plane has nothing to show in this row, so each row keeps its own end
      // code.
      out.push_back(0);
    }
  }
  return out;
}

TlbImage MakeTlbImage(std::uint8_t format, const std::vector<std::uint8_t>& pixels, int width,
                      int height, std::int16_t dx, std::int16_t dy,
                      const std::vector<std::uint8_t>* layer2) {
  TlbImage image;
  image.height = static_cast<std::int16_t>(height);
  image.dx = dx;
  image.dy = dy;
  // The width is stored in units of 4 pixels, 320 as 80, so it should be a multiple of 4 and at
  // most 1020 to fit the byte.
  image.width_code = static_cast<std::uint8_t>(width / 4);
  image.format = format;
  switch (format) {
    case kTlbOpaquePlanar:
    case kTlbTransparentPlanar:
      image.data = EncodeWholePlanes(pixels);
      break;
    case kTlbLayeredPlanar: {
      // Without a second layer, one of zeros and the same size is used, since the data must hold
      // both.
      const std::vector<std::uint8_t> zeros(pixels.size(), 0);
      image.data = EncodeLayered(pixels, layer2 ? *layer2 : zeros);
      break;
    }
    case kTlbPackedRows:
      image.data = EncodePackedRows(pixels, width, height);
      break;
    case kTlbSparseRuns:
      image.data = EncodeSparseRuns(pixels, width, height);
      break;
    default:
      // An unlisted format keeps the pixels as given, so a test can supply its own raw data.
      image.data = pixels;
      break;
  }
  return image;
}

// The same arguments give the same pixels, so expected values can be computed again. With seed 1
// the pixel at x 3, y 1 is 7 + 13 + 31 = 51. Without allow_255 the remainder stops at 254, so no
// pixel is transparent by accident.
std::vector<std::uint8_t> PatternPixels(int width, int height, int seed, bool allow_255) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Runs of a few equal pixels mixed with changes, so every encoding form shows up.
      int value = ((x / 3) * 7 + y * 13 + seed * 31) % (allow_255 ? 256 : 255);
      pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
    }
  }
  return pixels;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

/*
 * Decodes a PCX picture one row at a time. OpenPcxPicture runs Begin, which checks the header,
 * fixes the layout and palette and marks where the pixel data end; only a reader that passes is
 * handed out. Each NextRow then has ReadScanline unpack one line of every plane into a buffer and
 * turns that into palette indices, colours or both. The stream position and any unfinished run
 * carry over between rows, so rows can only be taken in order.
 */
#include <algorithm>
#include <cstring>

#include "pack/picture_reader.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteTrailer = 769;  // the marker 0x0C and 768 bytes

// The 16 colours a picture of fewer than 8 bits has when its header gives
// none (version 3, or a header palette left blank).
constexpr std::uint8_t kStandardColours[48] = {
    0,   0,   0,   0,   0,   170, 0,   170, 0,   0,   170, 170, 170, 0,   0,   170, 0,   170, 170, 85,  0,   170, 170, 170,
    85,  85,  85,  85,  85,  255, 85,  255, 85,  85,  255, 255, 255, 85,  85,  255, 85,  255, 255, 255, 85,  255, 255, 255};

// Low byte first, giving 0 to 65535, so the differences taken from these values in Begin fit 32
// bits.
std::int32_t WordAt(const std::uint8_t* bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

class PcxReader : public PictureReader {
 public:
  explicit PcxReader(PictureBytes& bytes) : bytes_(bytes), stream_(bytes) {}
  bool Begin(std::string& why);
  bool NextRow(PictureRow& row) override;

 private:
  bool ReadScanline();
  void SetPalette(const std::uint8_t* colours, int entries);

  PictureBytes& bytes_;
  ByteStream stream_;
  bool encoded_ = true;
  int bits_ = 0;
  int planes_ = 0;
  std::size_t line_ = 0;  // bytes of one plane's line
  // A run may go on from one scanline into the next, as some writers let it.
  std::uint8_t run_value_ = 0;
  // How many copies of run_value_ are still owed to the output; a new code is read only when this
  // is 0.
  std::size_t run_left_ = 0;
  std::int32_t rows_read_ = 0;
  std::vector<std::uint8_t> scanline_;  // planes x line bytes
  std::vector<std::uint8_t> colours_;
  std::vector<std::uint8_t> indices_;
};

// Widens three-byte colours to the four-byte entries of the header's palette, each opaque: entry 2
// comes from bytes 6 to 8 and lands in bytes 8 to 11. It also marks the picture as indexed, which
// NextRow relies on to choose its branch.
void PcxReader::SetPalette(const std::uint8_t* colours, int entries) {
  header_.Indexed = true;
  header_.Palette.clear();
  for (int entry = 0; entry < entries; ++entry) {
    header_.Palette.insert(header_.Palette.end(), colours + 3 * entry, colours + 3 * entry + 3);
    header_.Palette.push_back(255);
  }
}

bool PcxReader::Begin(std::string& why) {
  std::uint8_t head[kHeaderSize];
  if (stream_.Read(head, kHeaderSize) < kHeaderSize) {
    why = "too short for a PCX header";
    return false;
  }
  if (head[0] != 0x0A) {
    why = "not a PCX file";
    return false;
  }
  if (head[2] > 1) {
    why = "not run-length encoded";
    return false;
  }
  encoded_ = head[2] == 1;
  bits_ = head[3];
  planes_ = head[65];
  const int version = head[1];
  // The header gives the first and last column, both included: 0 to 319 makes 320. A last column
  // before the first gives zero or less, which is refused below.
  const std::int32_t width = WordAt(head, 8) - WordAt(head, 4) + 1;
  const std::int32_t height = WordAt(head, 10) - WordAt(head, 6) + 1;
  line_ = static_cast<std::size_t>(WordAt(head, 66));
  const bool packed = planes_ == 1 && (bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8);
  const bool planar = bits_ == 1 && planes_ >= 2 && planes_ <= 4;
  const bool colour = bits_ == 8 && (planes_ == 3 || planes_ == 4);
  if (!packed && !planar && !colour) {
    why = "a PCX of " + std::to_string(planes_) + " plane(s) of " + std::to_string(bits_) +
          " bits, which no common editor writes: save it as an 8-bit or a 24-bit PCX";
    return false;
  }
  // A plane's line must hold all its pixels: 10 pixels of 4 bits need 40 bits, so 5 bytes pass and
  // 4 are refused. NextRow depends on this to stay within the scanline. The width is tested first,
  // so no negative number reaches the unsigned product.
  if (width <= 0 || height <= 0 || line_ * 8 < static_cast<std::size_t>(width) * static_cast<std::size_t>(bits_)) {
    why = "the header's size is damaged";
    return false;
  }
  // Multiplied in 64 bits, since two sides of up to 65536 would overflow 32.
  if (static_cast<std::int64_t>(width) * height > kLargestPicture) {
    why = "larger than any picture of an archive";
    return false;
  }
  header_.Width = width;
  header_.Height = height;
  std::uint64_t data_end = bytes_.Size();
  if (bits_ == 8 && planes_ == 1) {
    // The palette at the end, when there is one; grey levels otherwise.
    std::uint8_t trailer[kPaletteTrailer];
    if (data_end >= kHeaderSize + kPaletteTrailer &&
        bytes_.ReadAt(data_end - kPaletteTrailer, trailer, kPaletteTrailer) == kPaletteTrailer && trailer[0] == 0x0C) {
      SetPalette(trailer + 1, 256);
      // The pixel data stop before the palette, so a damaged run cannot take palette bytes as
      // pixels.
      data_end -= kPaletteTrailer;
      header_.Kind = "an 8-bit PCX";
    } else {
      header_.Kind = "a grey PCX";
    }
  } else if (bits_ == 8) {
    header_.Kind = planes_ == 3 ? "a 24-bit PCX" : "a 32-bit PCX";
  } else {
    // Fewer than 8 bits: the header's 16 colours, or the standard ones when
    // it gives none; a 1-bit picture whose two colours are alike is black
    // and white.
    const std::uint8_t* colours = head + 16;
    const bool blank = std::all_of(colours, colours + 48, [](std::uint8_t c) { return c == 0; });
    const bool none = version == 3 || blank;
    // One bit in 3 planes gives 8 entries, 4 bits in one plane give 16. The accepted layouts go no
    // higher here, so the 48 bytes of colours suffice.
    const int entries = 1 << (bits_ * planes_);
    static constexpr std::uint8_t kBlackAndWhite[6] = {0, 0, 0, 255, 255, 255};
    if (entries == 2 && (none || std::memcmp(colours, colours + 3, 3) == 0)) {
      colours = kBlackAndWhite;
    } else if (none) {
      colours = kStandardColours;
    }
    SetPalette(colours, entries);
    header_.Kind = "a " + std::to_string(bits_ * planes_) + "-bit PCX";
  }
  // This also empties the window, which may already hold bytes past the new end. The position
  // stays just after the header, where the pixels begin.
  stream_.EndAt(data_end);
  return true;
}

// Fills the lines of all planes as one stretch, so a run may cross from one plane into the next as
// well as between scanlines.
bool PcxReader::ReadScanline() {
  std::uint8_t* out = scanline_.data();
  std::size_t left = scanline_.size();
  if (!encoded_) {
    if (stream_.Read(out, left) < left) return Fail("the pixel data end too early");
    return true;
  }
  while (left > 0) {
    if (run_left_ == 0) {
      // While two bytes are at hand a code is taken whole through a pointer.
      const std::uint8_t* const here = stream_.Here();
      const std::uint8_t* at = here;
      const std::uint8_t* const last = here + stream_.Ahead();
      while (left > 0 && last - at >= 2) {
        const std::uint8_t code = *at++;
        if (code < 0xC0) {
          *out++ = code;
          --left;
          continue;
        }
        // The low six bits are the count: 0xC5 means five copies of the next byte, and 0xC0 takes
        // its value byte but writes nothing.
        const std::size_t count = code - 0xC0u;
        const std::uint8_t value = *at++;
        const std::size_t take = std::min(count, left);
        for (std::size_t k = 0; k < take; ++k) out[k] = value;
        out += take;
        left -= take;
        // A run of 10 with 4 bytes left to fill writes 4 and keeps 6 for the next scanline.
        // Something is left over only when the scanline is full, which also ends this loop.
        run_left_ = count - take;
        run_value_ = value;
      }
      // The pointer ran ahead of the stream, so the position must catch up before Next is called.
      stream_.Skip(static_cast<std::size_t>(at - here));
      if (left == 0 || run_left_ > 0) continue;
      // Fewer than two bytes are at hand, so a code and its value may lie on either side of a
      // window's edge; Next refills between them.
      int value = stream_.Next();
      if (value < 0xC0) {
        // Most codes are single pixels.
        if (value < 0) return Fail("the pixel data end too early");
        *out++ = static_cast<std::uint8_t>(value);
        --left;
        continue;
      }
      run_left_ = static_cast<std::size_t>(value - 0xC0);
      value = stream_.Next();
      if (value < 0) return Fail("the pixel data end too early");
      run_value_ = static_cast<std::uint8_t>(value);
    }
    // Serves both a run left by the previous scanline and one just read through Next.
    const std::size_t take = std::min(run_left_, left);
    for (std::size_t k = 0; k < take; ++k) out[k] = run_value_;
    out += take;
    left -= take;
    run_left_ -= take;
  }
  return true;
}

bool PcxReader::NextRow(PictureRow& row) {
  // A failure is final: the stream may have stopped in the middle of a line, so later calls keep
  // returning false with the first error.
  if (!error_.empty()) return false;
  if (rows_read_ >= header_.Height) return Fail("no rows past the last");
  const std::size_t width = static_cast<std::size_t>(header_.Width);
  // Buffers are made at the first row, so a caller that refuses the picture by its header never
  // pays for them.
  if (scanline_.empty()) {
    scanline_.resize(line_ * static_cast<std::size_t>(planes_));
    colours_.resize(width * 4);
    if (header_.Indexed) indices_.resize(width);
  }
  if (!ReadScanline()) return false;
  ++rows_read_;
  const std::uint8_t* const line = scanline_.data();
  if (bits_ == 8 && planes_ >= 3) {
    // The planes follow one another within the scanline, line_ bytes apart, so a pixel's green
    // lies line_ bytes after its red. Padding at the end of each plane's line is passed over.
    for (std::size_t x = 0; x < width; ++x) {
      colours_[4 * x] = line[x];
      colours_[4 * x + 1] = line[line_ + x];
      colours_[4 * x + 2] = line[2 * line_ + x];
      colours_[4 * x + 3] = planes_ == 4 ? line[3 * line_ + x] : 255;
    }
  } else if (!header_.Indexed) {  // 8-bit grey levels
    for (std::size_t x = 0; x < width; ++x) {
      std::memset(&colours_[4 * x], line[x], 3);
      colours_[4 * x + 3] = 255;
    }
  } else if (bits_ == 8) {  // indices as stored
    std::memcpy(indices_.data(), line, width);
  } else {
    for (std::size_t x = 0; x < width; ++x) {
      std::uint8_t index = 0;
      if (planes_ == 1) {
        const std::size_t bit = x * static_cast<std::size_t>(bits_);
        // The leftmost pixel sits in the highest bits. At 2 bits, pixel 5 starts at bit 10: byte
        // 1, shift 4, mask 3.
        const int shift = 8 - bits_ - static_cast<int>(bit % 8);
        index = static_cast<std::uint8_t>((line[bit / 8] >> shift) & ((1 << bits_) - 1));
      } else {
        // The first plane gives the lowest bit of the index: bits 1, 0, 1 in planes 0 to 2 make 5.
        for (int plane = 0; plane < planes_; ++plane) {
          const std::uint8_t byte = line[static_cast<std::size_t>(plane) * line_ + x / 8];
          index |= static_cast<std::uint8_t>(((byte >> (7 - x % 8)) & 1) << plane);
        }
      }
      indices_[x] = index;
    }
  }
  if (header_.Indexed && !indices_only_) {
    // Every index has an entry: 8-bit pictures have 256, and narrower ones are built from just as
    // many bits as the palette was sized for.
    for (std::size_t x = 0; x < width; ++x) std::memcpy(&colours_[4 * x], &header_.Palette[4 * indices_[x]], 4);
  }
  // Both pointers lead into the reader's own buffers, which the next call overwrites.
  row.Colours = indices_only_ ? nullptr : colours_.data();
  row.Indices = header_.Indexed ? indices_.data() : nullptr;
  return true;
}

}  // namespace

std::unique_ptr<PictureReader> OpenPcxPicture(PictureBytes& bytes, std::string& why) {
  why.clear();
  auto reader = std::make_unique<PcxReader>(bytes);
  if (!reader->Begin(why)) return nullptr;
  return reader;
}

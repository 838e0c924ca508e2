#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack/picture_reader.h"

namespace {

constexpr png_uint_32 kLargestSide = 65535;
// An interlaced picture is put together a band of rows at a time, each from
// a reading of the whole file: memory holds the band, never the picture.
constexpr std::size_t kBandBytes = 4 * 1024 * 1024;

const char* KindOf(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return "a grey PNG";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "a grey PNG with alpha";
    case PNG_COLOR_TYPE_RGB: return "an RGB PNG";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "an RGBA PNG";
    default: return "a palette PNG";
  }
}

// libpng reads through this record and jumps back to the reader's call
// on a fault: every call into libpng is made from a member that sets the
// jump point first, and nothing with a destructor lives in a frame it
// jumps over. libpng's frames are C, so nothing is thrown inside them: the
// reader's failures are its own words, never the program's ending, and its
// read callback takes the bytes through a stream that neither allocates
// nor reports.
class PngReader : public PictureReader {
 public:
  explicit PngReader(PictureBytes& bytes) : stream_(bytes) {}
  ~PngReader() override { Release(); }
  bool Begin(std::string& why);
  bool NextRow(PictureRow& row) override;

 private:
  bool Start();
  bool ReadRows(std::int32_t count);
  bool ReadBand();
  void Release() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    png_ = nullptr;
    info_ = nullptr;
  }
  void Row(const std::uint8_t* stored, PictureRow& row);

  static void ReadFromBytes(png_structp png, png_bytep out, png_size_t count) {
    PngReader* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->stream_.Read(out, count) < count) png_error(png, "the file ends too early");
  }
  static void NoteError(png_structp png, png_const_charp message) {
    PngReader* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message_, sizeof reader->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void IgnoreWarning(png_structp, png_const_charp) {}

  ByteStream stream_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  char message_[200] = {};
  bool palette_ = false;
  bool interlaced_ = false;
  std::size_t row_bytes_ = 0;
  std::int32_t rows_read_ = 0;
  // Interlaced: the band of rows from band_first_ on, and a row for the
  // passes' rows that lie outside it.
  std::vector<std::uint8_t> band_;
  std::vector<std::uint8_t> elsewhere_;
  std::vector<png_bytep> pointers_;
  std::int32_t band_first_ = 0;
  std::int32_t band_rows_ = 0;
  std::vector<std::uint8_t> stored_;
  std::vector<std::uint8_t> colours_;
};

// Reads the header and sets the transformations: indices one a byte for a
// palette picture, red, green, blue and alpha of 8 bits for every other.
bool PngReader::Start() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, NoteError, IgnoreWarning);
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return false;
  if (setjmp(png_jmpbuf(png_)) != 0) return false;
  png_set_read_fn(png_, this, ReadFromBytes);
  png_set_user_limits(png_, kLargestSide, kLargestSide);
  png_read_info(png_, info_);
  const int colour_type = png_get_color_type(png_, info_);
  const int depth = png_get_bit_depth(png_, info_);
  header_.Kind = KindOf(colour_type);
  palette_ = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (palette_) {
    if (depth < 8) png_set_packing(png_);
  } else {
    png_set_expand(png_);  // grey of fewer bits to 8, a tRNS colour to alpha
    if (depth == 16) png_set_scale_16(png_);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png_);
    if ((colour_type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png_, info_, PNG_INFO_tRNS)) {
      png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    }
  }
  interlaced_ = png_set_interlace_handling(png_) > 1;
  png_read_update_info(png_, info_);
  return true;
}

bool PngReader::Begin(std::string& why) {
  if (!Start()) {
    why = message_[0] != 0 ? message_ : "damaged";
    return false;
  }
  header_.Width = static_cast<std::int32_t>(png_get_image_width(png_, info_));
  header_.Height = static_cast<std::int32_t>(png_get_image_height(png_, info_));
  if (static_cast<std::int64_t>(header_.Width) * header_.Height > kLargestPicture) {
    why = "larger than any picture of an archive";
    return false;
  }
  row_bytes_ = png_get_rowbytes(png_, info_);
  const std::size_t width = static_cast<std::size_t>(header_.Width);
  if (row_bytes_ != width * (palette_ ? 1 : 4)) {
    why = "damaged (rows of an unexpected length)";
    return false;
  }
  if (palette_) {
    header_.Indexed = true;
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png_, info_, &entries, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_get_tRNS(png_, info_, &alpha, &alphas, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
      header_.Palette.insert(header_.Palette.end(),
                             {entries[i].red, entries[i].green, entries[i].blue,
                              static_cast<std::uint8_t>(i < alphas ? alpha[i] : 255)});
    }
  }
  return true;
}

bool PngReader::ReadRows(std::int32_t count) {
  if (setjmp(png_jmpbuf(png_)) != 0) return false;
  for (std::int32_t n = 0; n < count; ++n) png_read_row(png_, pointers_[static_cast<std::size_t>(n)], nullptr);
  return true;
}

// Reads the whole file once more (past the first band) and keeps the rows
// of the band from rows_read_ on.
bool PngReader::ReadBand() {
  const std::size_t height = static_cast<std::size_t>(header_.Height);
  if (band_.empty()) {
    band_rows_ = static_cast<std::int32_t>(std::max<std::size_t>(1, std::min(height, kBandBytes / row_bytes_)));
    band_.resize(static_cast<std::size_t>(band_rows_) * row_bytes_);
    elsewhere_.resize(row_bytes_);
    pointers_.resize(height);
  } else {
    Release();
    stream_.Seek(0);
    if (!Start()) return false;
  }
  band_first_ = rows_read_;
  std::fill(band_.begin(), band_.end(), 0);
  for (std::size_t y = 0; y < height; ++y) {
    const bool inside = y >= static_cast<std::size_t>(band_first_) &&
                        y < static_cast<std::size_t>(band_first_) + static_cast<std::size_t>(band_rows_);
    pointers_[y] = inside ? band_.data() + (y - static_cast<std::size_t>(band_first_)) * row_bytes_ : elsewhere_.data();
  }
  for (int pass = 0; pass < 7; ++pass) {
    if (!ReadRows(header_.Height)) return false;
  }
  return true;
}

void PngReader::Row(const std::uint8_t* stored, PictureRow& row) {
  if (!palette_) {
    row.Colours = stored;
    row.Indices = nullptr;
    return;
  }
  row.Indices = stored;
  row.Colours = nullptr;
  if (indices_only_) return;
  const std::size_t width = static_cast<std::size_t>(header_.Width);
  colours_.resize(width * 4);
  for (std::size_t x = 0; x < width; ++x) std::memcpy(&colours_[4 * x], &header_.Palette[4 * stored[x]], 4);
  row.Colours = colours_.data();
}

bool PngReader::NextRow(PictureRow& row) {
  if (!error_.empty()) return false;
  if (rows_read_ >= header_.Height) return Fail("no rows past the last");
  const std::uint8_t* stored = nullptr;
  if (interlaced_) {
    if (band_.empty() || rows_read_ >= band_first_ + band_rows_) {
      if (!ReadBand()) return Fail(message_[0] != 0 ? message_ : "damaged");
    }
    stored = band_.data() + static_cast<std::size_t>(rows_read_ - band_first_) * row_bytes_;
  } else {
    stored_.resize(row_bytes_);
    pointers_.assign(1, stored_.data());
    if (!ReadRows(1)) return Fail(message_[0] != 0 ? message_ : "damaged");
    stored = stored_.data();
  }
  if (palette_) {
    const std::size_t entries = header_.Palette.size() / 4;
    for (std::size_t x = 0; x < static_cast<std::size_t>(header_.Width); ++x) {
      if (stored[x] >= entries) {
        return Fail("pixel (" + std::to_string(x) + ", " + std::to_string(rows_read_) + ") is palette entry " +
                    std::to_string(stored[x]) + ", past the end of the picture's palette of " +
                    std::to_string(entries) + " entries");
      }
    }
  }
  ++rows_read_;
  Row(stored, row);
  return true;
}

}  // namespace

std::unique_ptr<PictureReader> OpenPngPicture(PictureBytes& bytes, std::string& why) {
  why.clear();
  std::uint8_t signature[8];
  if (bytes.ReadAt(0, signature, 8) < 8 || png_sig_cmp(signature, 0, 8) != 0) {
    why = "not a PNG file";
    return nullptr;
  }
  auto reader = std::make_unique<PngReader>(bytes);
  if (!reader->Begin(why)) return nullptr;
  return reader;
}

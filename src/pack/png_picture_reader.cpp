/*
 * Turns the bytes of a PNG held in memory into an IndexedPicture of one palette index per byte, or
 * into an error text. ReadPngPicture checks the signature and owns the libpng structs and the row
 * list, while Decode makes the calls that can fail. libpng pulls bytes through ReadFromMemory, and
 * an error goes through NoteError, which stores the message in the shared PngSource and jumps back
 * into Decode.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack/indexed_picture.h"

namespace {

// What libpng reads from and where its complaint goes: a plain record, so
// nothing with a destructor lives between the jump point and a jump.
struct PngSource {
  const std::string* bytes = nullptr;
  // Never passes the size of bytes, so the subtraction in ReadFromMemory cannot wrap.
  std::size_t at = 0;
  char message[200] = {};
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it ends in NoteError's jump, so the copy below runs only when count
  // bytes are left.
  if (source->bytes->size() - source->at < count) png_error(png, "the file ends too early");
  std::memcpy(out, source->bytes->data() + source->at, count);
  source->at += count;
}

void NoteError(png_structp png, png_const_charp message) {
  PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
  // Copies at most 199 characters; the last byte stays zero from the initialiser and ends a longer
  // message.
  std::strncpy(source->message, message, sizeof source->message - 1);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

const char* ColourTypeName(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return "grey";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey with alpha";
    case PNG_COLOR_TYPE_RGB: return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
    default: return "unknown";
  }
}

constexpr png_uint_32 kLargestSide = 65535;

// Fills picture from the PNG; false with source.message set when libpng
// gives up. The caller's records outlive any jump.
bool Decode(png_structp png, png_infop info, PngSource& source, IndexedPicture& picture,
            std::vector<png_bytep>& rows) {
  // Every libpng error below lands here a second time with 1, so this must come before the first
  // call that can fail.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (colour_type != PNG_COLOR_TYPE_PALETTE) {
    std::snprintf(source.message, sizeof source.message, "not a palette picture (colour type %s)",
                  ColourTypeName(colour_type));
    picture.NotPalette = true;
    return false;
  }
  // Spreads 1, 2 or 4 bit pixels to a byte each, as the rows below have room for: at depth 4 the
  // byte 0x3A becomes 3 and 10.
  if (depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &entries, &count);
  for (int i = 0; i < count && i < 256; ++i) {
    picture.Palette.push_back(entries[i].red);
    picture.Palette.push_back(entries[i].green);
    picture.Palette.push_back(entries[i].blue);
  }
  picture.Width = static_cast<std::int32_t>(png_get_image_width(png, info));
  picture.Height = static_cast<std::int32_t>(png_get_image_height(png, info));
  // Multiplied in 64 bits, since 65535 x 65535 is 4294836225, too much for 32 signed bits, and
  // checked before the pixels are allocated.
  if (static_cast<std::int64_t>(picture.Width) * picture.Height > kLargestPicture) {
    std::snprintf(source.message, sizeof source.message, "larger than any picture of an archive");
    return false;
  }
  picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  rows.resize(static_cast<std::size_t>(picture.Height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // Taken only after Pixels has its final size, as a later resize could move the rows; at width
    // 320, row 2 starts at 640.
    rows[y] = picture.Pixels.data() + y * static_cast<std::size_t>(picture.Width);
  }
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

IndexedPicture ReadPngPicture(const std::string& bytes) {
  IndexedPicture picture;
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    picture.Error = "not a PNG file";
    return picture;
  }
  PngSource source;
  source.bytes = &bytes;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, NoteError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    picture.Error = "out of memory";
    return picture;
  }
  const bool read = Decode(png, info, source, picture, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) {
    // Drops a half-filled palette and pixels, but keeps the flag that tells a wrong colour type
    // from damage.
    const bool not_palette = picture.NotPalette;
    picture = IndexedPicture{};
    picture.NotPalette = not_palette;
    picture.Error = source.message[0] != 0 ? source.message : "damaged";
    return picture;
  }
  picture.Ok = true;
  return picture;
}

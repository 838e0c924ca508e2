#include "output/png_stream.h"

#include <png.h>

#include <cstring>

#include "files/error_code.h"
#include "shell/termination.h"

namespace {

png_structp PngOf(PngStream& stream) { return static_cast<png_structp>(stream.Png); }
png_infop InfoOf(PngStream& stream) { return static_cast<png_infop>(stream.Info); }

void WriteToSink(png_structp png, png_bytep bytes, png_size_t length) {
  static_cast<PngStream*>(png_get_io_ptr(png))->Sink(bytes, length);
}

void FlushNothing(png_structp) {}

[[noreturn]] void PngFault(png_structp, png_const_charp) {
  ErrorCode = kErrGeneralFailure;
  ReportErrorAndAbort();
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

void PngStreamStart(PngStream& stream, const PngLayout& layout, PngByteSink sink) {
  stream.Sink = sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFault, PngWarning);
  if (png == nullptr) PngFault(nullptr, nullptr);
  stream.Png = png;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) PngFault(png, nullptr);
  stream.Info = info;
  png_set_write_fn(png, &stream, WriteToSink, FlushNothing);
  png_set_compression_level(png, layout.Level);
  if (!layout.FilterRows) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width), static_cast<png_uint_32>(layout.Height), 8,
               layout.Indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.Indexed) {
    png_color colours[256];
    for (int n = 0; n < 256; ++n) {
      colours[n].red = layout.Palette[3 * n];
      colours[n].green = layout.Palette[3 * n + 1];
      colours[n].blue = layout.Palette[3 * n + 2];
    }
    png_set_PLTE(png, info, colours, 256);
    if (layout.Transparent) {
      png_byte alpha[256];
      std::memset(alpha, 255, sizeof alpha);
      alpha[255] = 0;
      png_set_tRNS(png, info, alpha, 256, nullptr);
    }
  }
  png_write_info(png, info);
}

void PngStreamRow(PngStream& stream, const std::uint8_t* row) {
  png_write_row(PngOf(stream), const_cast<png_bytep>(row));
}

void PngStreamEnd(PngStream& stream) {
  png_structp png = PngOf(stream);
  png_infop info = InfoOf(stream);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  stream = PngStream{};
}

void PngStreamAbandon(PngStream& stream) {
  if (stream.Png == nullptr) return;
  png_structp png = PngOf(stream);
  png_infop info = InfoOf(stream);
  png_destroy_write_struct(&png, &info);
  stream = PngStream{};
}

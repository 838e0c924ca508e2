#include "output/png_stream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <utility>

#include "files/error_code.h"
#include "shell/termination.h"

// libpng's write of one stream: its structs, the sink, and the failure on
// its way out of libpng.
class PngStream::Write {
 public:
  explicit Write(PngByteSink sink) : sink_(std::move(sink)) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, Fault, Warning);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    png_set_write_fn(png_, this, WriteToSink, FlushNothing);
  }
  ~Write() { png_destroy_write_struct(&png_, &info_); }
  Write(const Write&) = delete;
  Write& operator=(const Write&) = delete;

  bool Made() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

  // Runs step, which calls libpng; a failure raised inside libpng's frames
  // comes out of here as it was raised. Nothing in step's frame may need a
  // destructor: the jump passes over it.
  template <typename Step>
  void RunInsideLibpng(const Step& step) {
    if (setjmp(png_jmpbuf(png_)) != 0) {
      std::exception_ptr failure = std::move(failure_);
      failure_ = nullptr;
      std::rethrow_exception(failure);
    }
    step();
  }

 private:
  // Called inside libpng: a failure of the sink is kept and libpng left by
  // its jump.
  static void WriteToSink(png_structp png, png_bytep bytes, png_size_t length) {
    Write& write = *static_cast<Write*>(png_get_io_ptr(png));
    try {
      write.sink_(bytes, length);
      return;
    } catch (...) {
      write.failure_ = std::current_exception();
    }
    png_error(png, "the write failed");
  }

  static void FlushNothing(png_structp) {}

  // libpng reports a fault it cannot go on from as a general failure of the
  // picture, unless a failure of ours is already on its way out.
  [[noreturn]] static void Fault(png_structp png, png_const_charp) {
    Write& write = *static_cast<Write*>(png_get_error_ptr(png));
    if (write.failure_ == nullptr) {
      try {
        ErrorCode = kErrGeneralFailure;
        ReportErrorAndAbort();
      } catch (...) {
        write.failure_ = std::current_exception();
      }
    }
    png_longjmp(png, 1);
  }

  static void Warning(png_structp, png_const_charp) {}

  PngByteSink sink_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::exception_ptr failure_;
};

PngStream::PngStream(const PngLayout& layout, PngByteSink sink) : write_(std::make_unique<Write>(std::move(sink))) {
  if (!write_->Made()) {
    ErrorCode = kErrGeneralFailure;
    ReportErrorAndAbort();
  }
  png_color colours[256];
  png_byte alpha[256];
  if (layout.Indexed) {
    for (int n = 0; n < 256; ++n) {
      colours[n].red = layout.Palette[3 * n];
      colours[n].green = layout.Palette[3 * n + 1];
      colours[n].blue = layout.Palette[3 * n + 2];
    }
    std::memset(alpha, 255, sizeof alpha);
    alpha[255] = 0;
  }
  png_structp png = write_->png();
  png_infop info = write_->info();
  write_->RunInsideLibpng([&] {
    png_set_compression_level(png, layout.Level);
    if (!layout.FilterRows) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width), static_cast<png_uint_32>(layout.Height), 8,
                 layout.Indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.Indexed) {
      png_set_PLTE(png, info, colours, 256);
      if (layout.Transparent) png_set_tRNS(png, info, alpha, 256, nullptr);
    }
    png_write_info(png, info);
  });
}

PngStream::~PngStream() = default;

void PngStream::Row(const std::uint8_t* row) {
  png_structp png = write_->png();
  write_->RunInsideLibpng([png, row] { png_write_row(png, row); });
}

void PngStream::End() {
  png_structp png = write_->png();
  png_infop info = write_->info();
  write_->RunInsideLibpng([png, info] { png_write_end(png, info); });
}

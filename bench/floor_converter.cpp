// The floors of the big-image benchmark: the fastest straightforward
// converter of the one image of a single-set archive without a palette
// record (as make_big_image writes them) into the PCX bytes nevrath writes
// for it, as a picture of its own size with the built-in palette.
//
//   floor_converter ARCHIVE OUT.pcx           in memory: the archive mapped,
//                                             each band of rows decoded and
//                                             encoded while it is in the
//                                             cache, the picture written in
//                                             one write (every format)
//   floor_converter --bands ARCHIVE OUT.pcx   format 16 through one work file
//                                             in bands of 256 rows: each band
//                                             decoded and written to the work
//                                             file, then read back and encoded
//                                             band by band, the picture
//                                             written in one write
//
// The planes are put together sixteen bytes at a time and the row encoder
// finds where runs start sixteen pixels at a time (SSE2, which every x86-64
// has).
// It writes OUT.pcx as a new file (an older one is removed first) and checks
// nothing beyond what it needs to find the image.
#include <emmintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output/built_in_palette.h"

namespace {

constexpr std::size_t kBandRows = 64;  // 64 KiB of pixels: the band stays in the cache
constexpr std::size_t kWorkBandRows = 256;

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }
std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }

// Memory for a whole buffer: anonymous pages, in huge pages where the system
// gives them, so a large buffer costs a few page faults rather than
// thousands.
std::uint8_t* Allocate(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) Fail("mmap");
  madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<std::uint8_t*>(memory);
}

void WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    const ssize_t moved = pwrite(fd, bytes, count, at);
    if (moved <= 0) Fail("write");
    bytes += moved;
    at += moved;
    count -= static_cast<std::size_t>(moved);
  }
}

void ReadAllAt(int fd, std::uint8_t* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    const ssize_t moved = pread(fd, bytes, count, at);
    if (moved <= 0) Fail("read");
    bytes += moved;
    at += moved;
    count -= static_cast<std::size_t>(moved);
  }
}

struct Archive {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

// The whole archive, mapped with its pages filled at once.
Archive MapArchive(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) Fail(path);
  struct stat info;
  if (fstat(fd, &info) != 0) Fail(path);
  Archive archive;
  archive.size = static_cast<std::size_t>(info.st_size);
  void* mapped = mmap(nullptr, archive.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) Fail("mmap");
  close(fd);
  archive.bytes = static_cast<const std::uint8_t*>(mapped);
  return archive;
}

struct Image {
  const std::uint8_t* data = nullptr;  // the first stored byte
  std::size_t width = 0;
  std::size_t height = 0;
  int format = 0;
  std::size_t size() const { return width * height; }
};

// The archive's first image: no palette record (the test value at offset 30
// is 0), so the image table starts at 16.
Image FindImage(const Archive& archive) {
  const std::uint8_t* header = archive.bytes;
  if (archive.size < 34 || Get32(header) == Get32(header + 12) || Get32(header + 30) != 0) {
    std::fprintf(stderr, "floor_converter: only single-set archives without a palette record\n");
    std::exit(2);
  }
  const std::uint8_t* fields = archive.bytes + Get32(header + 16);
  Image image;
  image.height = static_cast<std::size_t>(static_cast<std::int16_t>(Get16(fields)));
  image.width = 4 * std::size_t{fields[6]};
  image.format = fields[7];
  image.data = fields + 8;
  return image;
}

// Pixel 4i + k of out is byte i of plane k, for count bytes of each plane.
void Interleave(const std::uint8_t* p0, const std::uint8_t* p1, const std::uint8_t* p2, const std::uint8_t* p3,
                std::size_t count, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + i));
    const __m128i ab0 = _mm_unpacklo_epi8(a, b), ab1 = _mm_unpackhi_epi8(a, b);
    const __m128i cd0 = _mm_unpacklo_epi8(c, d), cd1 = _mm_unpackhi_epi8(c, d);
    __m128i* to = reinterpret_cast<__m128i*>(out + 4 * i);
    _mm_storeu_si128(to + 0, _mm_unpacklo_epi16(ab0, cd0));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab0, cd0));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab1, cd1));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab1, cd1));
  }
  for (; i < count; ++i) {
    out[4 * i] = p0[i];
    out[4 * i + 1] = p1[i];
    out[4 * i + 2] = p2[i];
    out[4 * i + 3] = p3[i];
  }
}

// The second layer over the first: every byte other than 0 and 255 paints.
void Paint(const std::uint8_t* layer, std::size_t count, std::uint8_t* pixels) {
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
  for (; i + 16 <= count; i += 16) {
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + i));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(top, zero), _mm_cmpeq_epi8(top, full));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                     _mm_or_si128(_mm_and_si128(keep, below), _mm_andnot_si128(keep, top)));
  }
  for (; i < count; ++i) {
    if (layer[i] != 0 && layer[i] != 255) pixels[i] = layer[i];
  }
}

// One row as nevrath encodes it: runs of up to 63 as 0xC0 + n, v; a single
// pixel above 0xBF as 0xC1, v; any other single pixel alone. Where runs
// start is found sixteen pixels at a time (a pixel unlike the one before),
// as a map of bits that is then walked run by run, and each run of up to 63
// is put without a branch on its kind. pixels[-1] and 64 bytes past the row
// must be readable.
std::uint8_t* EncodeRow(const std::uint8_t* pixels, std::size_t width, std::uint8_t* out) {
  std::uint64_t starts[1024 / 64 + 2];
  const std::size_t words = width / 64 + 1;
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint8_t* at = pixels + 64 * word + 16 * k;
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
      bits |= static_cast<std::uint64_t>(~same & 0xFFFFu) << (16 * k);
    }
    starts[word] = bits;
  }
  starts[0] |= 1;  // the row's first pixel starts a run
  const std::uint64_t end_bit = std::uint64_t{1} << (width % 64);
  starts[words - 1] = (starts[words - 1] & (end_bit - 1)) | end_bit;
  std::size_t start = 0;
  std::uint64_t bits = starts[0] & ~std::uint64_t{1};
  std::size_t word = 0;
  for (;;) {
    while (bits == 0) bits = starts[++word];
    const std::size_t next = 64 * word + static_cast<std::size_t>(__builtin_ctzll(bits));
    bits &= bits - 1;
    const std::uint8_t value = pixels[start];
    std::size_t run = next - start;
    for (; run > 63; run -= 63) {
      *out++ = 0xFF;
      *out++ = value;
    }
    const unsigned escaped = static_cast<unsigned>(run > 1) | static_cast<unsigned>(value > 0xBF);
    out[0] = escaped != 0 ? static_cast<std::uint8_t>(0xC0 + run) : value;
    out[1] = value;
    out += 1 + escaped;
    if (next >= width) return out;
    start = next;
  }
}

std::uint8_t* EncodeRows(const std::uint8_t* pixels, std::size_t width, std::size_t rows, std::uint8_t* out) {
  for (std::size_t y = 0; y < rows; ++y) out = EncodeRow(pixels + y * width, width, out);
  return out;
}

std::uint8_t* PutHeader(std::uint8_t* out, std::size_t width, std::size_t height) {
  std::memset(out, 0, 128);
  const auto word = [out](int at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  out[0] = 0x0A;
  out[1] = 0x05;
  out[2] = 0x01;
  out[3] = 0x08;
  word(8, width - 1);
  word(10, height - 1);
  word(12, width);
  word(14, height);
  std::memset(out + 16, 0x30, 48);
  out[65] = 0x01;
  word(66, width);
  word(70, width);
  word(72, height);
  return out + 128;
}

std::uint8_t* PutPalette(std::uint8_t* out, bool transparent) {
  *out++ = 0x0C;
  std::memcpy(out, kBuiltInPalette, 768);
  if (transparent) std::memcpy(out + 765, kTransparentColour, 3);
  return out + 768;
}

// The picture: header, rows, palette; room for the worst case of every row.
std::uint8_t* PictureBuffer(const Image& image) { return Allocate(128 + 2 * image.size() + 16 + 769); }

void WritePicture(const std::string& path, const std::uint8_t* bytes, std::size_t count) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) Fail(path);
  WriteAllAt(fd, bytes, count, 0);
  if (close(fd) != 0) Fail(path);
}

// Run-length rows, each row plane by plane; runs carry on across planes and
// rows, and the pixels of a run past the end are dropped. Read as a stream,
// a band at a time into the stored order (each row's four planes one after
// another), so only the band is ever held.
struct PackedStream {
  const std::uint8_t* data;
  std::size_t pending = 0;  // bytes of the current code still to give
  bool literal = false;
  std::uint8_t fill = 0;

  void Take(std::uint8_t* to, std::size_t count) {
    while (count > 0) {
      if (pending == 0) {
        const std::uint8_t code = *data++;
        literal = code < 128;
        pending = literal ? code + 1u : 257u - code;
        if (!literal) fill = *data++;
      }
      const std::size_t kept = pending < count ? pending : count;
      if (literal) {
        std::memcpy(to, data, kept);
        data += kept;
      } else {
        std::memset(to, fill, kept);
      }
      to += kept;
      count -= kept;
      pending -= kept;
    }
  }
};

// Plane by plane, row by row, codes up to a 0: literals and skips over 255.
// A first pass finds where each plane's codes begin; then each band's rows
// of the four planes are decoded into four band-sized planes. (The
// benchmark's rows keep within their width.)
struct SparsePlanes {
  const std::uint8_t* cursor[4];

  SparsePlanes(const std::uint8_t* data, std::size_t height) {
    cursor[0] = data;
    for (std::size_t plane = 1; plane < 4; ++plane) {
      for (std::size_t y = 0; y < height; ++y) {
        for (std::uint8_t code = *data++; code != 0; code = *data++) {
          if (code < 128) data += code;
        }
      }
      cursor[plane] = data;
    }
  }

  // Rows of each plane into planes[k] (rows * quarter bytes each).
  void Take(std::uint8_t* const planes[4], std::size_t quarter, std::size_t rows) {
    for (std::size_t plane = 0; plane < 4; ++plane) {
      std::uint8_t* const to = planes[plane];
      const std::size_t size = rows * quarter;
      std::memset(to, 255, size);
      const std::uint8_t* data = cursor[plane];
      for (std::size_t r = 0; r < rows; ++r) {
        std::size_t q = r * quarter;
        for (std::uint8_t code = *data++; code != 0; code = *data++) {
          if (code >= 128) {
            q += 256u - code;
            continue;
          }
          if (q < size) std::memcpy(to + q, data, q + code <= size ? code : size - q);
          data += code;
          q += code;
        }
      }
      cursor[plane] = data;
    }
  }
};

int InMemory(const char* archive_path, const std::string& out_path) {
  const Archive archive = MapArchive(archive_path);
  const Image image = FindImage(archive);
  const std::size_t width = image.width, quarter = width / 4, size = image.size();
  const std::size_t plane_size = quarter * image.height;
  const bool transparent = image.format != 16 && image.format != 18;
  std::uint8_t* const out = PictureBuffer(image);
  std::uint8_t* end = PutHeader(out, width, image.height);
  // A byte before the band and room past it for the row encoder's reads.
  static std::uint8_t band_room[16 + kBandRows * 1024 + 64];
  static std::uint8_t layer[kBandRows * 1024 + 16];
  if (image.format != 16 && image.format != 17 && image.format != 18 && image.format != 21 && image.format != 23) {
    std::fprintf(stderr, "floor_converter: format %d\n", image.format);
    return 2;
  }
  PackedStream packed{image.data};
  SparsePlanes sparse(image.data, image.format == 23 ? image.height : 0);
  // A band's worth of stored bytes, for the formats that are decoded first.
  static std::uint8_t stored[kBandRows * 1024];
  const std::size_t layer2 = (size + 7) / 8 * 8;  // layer 2 of format 17 follows layer 1's whole groups
  for (std::size_t y = 0; y < image.height; y += kBandRows) {
    const std::size_t rows = image.height - y < kBandRows ? image.height - y : kBandRows;
    std::uint8_t* const band = band_room + 16;
    if (image.format == 18) {
      // Each row's planes follow one another in the stream.
      packed.Take(stored, rows * width);
      for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = stored + r * width;
        Interleave(row, row + quarter, row + 2 * quarter, row + 3 * quarter, quarter, band + r * width);
      }
    } else if (image.format == 23) {
      std::uint8_t* const four[4] = {stored, stored + rows * quarter, stored + 2 * rows * quarter,
                                     stored + 3 * rows * quarter};
      sparse.Take(four, quarter, rows);
      Interleave(four[0], four[1], four[2], four[3], rows * quarter, band);
    } else {
      const std::uint8_t* from = image.data + y * quarter;
      Interleave(from, from + plane_size, from + 2 * plane_size, from + 3 * plane_size, rows * quarter, band);
      if (image.format == 17) {
        const std::uint8_t* top = image.data + layer2 + y * quarter;
        Interleave(top, top + plane_size, top + 2 * plane_size, top + 3 * plane_size, rows * quarter, layer);
        Paint(layer, rows * width, band);
      }
    }
    end = EncodeRows(band, width, rows, end);
  }
  end = PutPalette(end, transparent);
  WritePicture(out_path, out, static_cast<std::size_t>(end - out));
  return 0;
}

int ThroughWorkFile(const char* archive_path, const std::string& out_path) {
  const Archive archive = MapArchive(archive_path);
  const Image image = FindImage(archive);
  if (image.format != 16) {
    std::fprintf(stderr, "floor_converter --bands: format 16 only\n");
    return 2;
  }
  const std::size_t width = image.width, quarter = width / 4;
  const std::size_t plane_size = quarter * image.height;
  // The work file has no name: nothing to delete, gone with its descriptor.
  const std::size_t slash = out_path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : out_path.substr(0, slash + 1);
  const int work = open(directory.c_str(), O_RDWR | O_TMPFILE, 0600);
  if (work < 0) Fail("work file");
  static std::uint8_t band_room[16 + kWorkBandRows * 1024 + 64];
  std::uint8_t* const band = band_room + 16;
  for (std::size_t y = 0; y < image.height; y += kWorkBandRows) {
    const std::size_t rows = image.height - y < kWorkBandRows ? image.height - y : kWorkBandRows;
    const std::uint8_t* from = image.data + y * quarter;
    Interleave(from, from + plane_size, from + 2 * plane_size, from + 3 * plane_size, rows * quarter, band);
    WriteAllAt(work, band, rows * width, static_cast<off_t>(y * width));
  }
  std::uint8_t* const out = PictureBuffer(image);
  std::uint8_t* end = PutHeader(out, width, image.height);
  for (std::size_t y = 0; y < image.height; y += kWorkBandRows) {
    const std::size_t rows = image.height - y < kWorkBandRows ? image.height - y : kWorkBandRows;
    ReadAllAt(work, band, rows * width, static_cast<off_t>(y * width));
    end = EncodeRows(band, width, rows, end);
  }
  close(work);
  end = PutPalette(end, false);
  WritePicture(out_path, out, static_cast<std::size_t>(end - out));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--bands") == 0) return ThroughWorkFile(argv[2], argv[3]);
  if (argc == 3) return InMemory(argv[1], argv[2]);
  std::fprintf(stderr, "usage: %s [--bands] ARCHIVE OUT.pcx\n", argv[0]);
  return 2;
}

// The floors of the big-image benchmark: a plain converter of the one image
// of a single-set archive without a palette record (as make_big_image writes
// them) into the PCX bytes nevrath writes for it, as a picture of its own
// size with the built-in palette.
//
//   floor_converter ARCHIVE OUT.pcx           the whole image in memory: the
//                                             archive in one read, the picture
//                                             in one write (every format)
//   floor_converter --bands ARCHIVE OUT.pcx   format 16 through one work file
//                                             in bands of 256 rows: each band
//                                             decoded in memory and written to
//                                             the work file, then read back
//                                             and encoded band by band
//
// It writes OUT.pcx as a new file (an older one is removed first) and
// checks nothing beyond what it needs to find the image.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "output/built_in_palette.h"

namespace {

constexpr int kBandRows = 256;

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }
std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }

// Moves count bytes at offset with pread or pwrite until all are moved.
template <typename Bytes, typename Move>
void MoveAll(Bytes* bytes, std::size_t count, off_t offset, const char* what, Move move) {
  while (count > 0) {
    const ssize_t moved = move(bytes, count, offset);
    if (moved <= 0) Fail(what);
    bytes += moved;
    offset += moved;
    count -= static_cast<std::size_t>(moved);
  }
}

void ReadAt(int fd, void* bytes, std::size_t count, off_t offset) {
  MoveAll(static_cast<std::uint8_t*>(bytes), count, offset, "read",
          [fd](std::uint8_t* to, std::size_t n, off_t at) { return pread(fd, to, n, at); });
}

void WriteAt(int fd, const void* bytes, std::size_t count, off_t offset) {
  MoveAll(static_cast<const std::uint8_t*>(bytes), count, offset, "write",
          [fd](const std::uint8_t* from, std::size_t n, off_t at) { return pwrite(fd, from, n, at); });
}

int CreateNew(const std::string& path) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail(path);
  return fd;
}

// Memory for a whole image or archive: anonymous pages, in huge pages where
// the system gives them, so a large buffer costs a few hundred page faults
// rather than thousands (those, not the work, would otherwise set the floor).
std::uint8_t* Allocate(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) Fail("mmap");
  madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<std::uint8_t*>(memory);
}

struct Image {
  std::uint32_t data = 0;  // archive offset of the first pixel byte
  int width = 0;
  int height = 0;
  int format = 0;
};

// The archive's first image: no palette record (the test value at offset 30
// is 0), so the image table starts at 16.
Image FindImage(int fd) {
  std::uint8_t header[34];
  ReadAt(fd, header, sizeof header, 0);
  if (Get32(header) == Get32(header + 12) || Get32(header + 30) != 0) {
    std::fprintf(stderr, "floor_converter: only single-set archives without a palette record\n");
    std::exit(2);
  }
  Image image;
  const std::uint32_t start = Get32(header + 16);
  std::uint8_t fields[8];
  ReadAt(fd, fields, sizeof fields, start);
  image.height = static_cast<std::int16_t>(Get16(fields));
  image.width = 4 * fields[6];
  image.format = fields[7];
  image.data = start + 8;
  return image;
}

// One row as nevrath encodes it: runs of up to 63 as 0xC0 + n, v; a single
// pixel above 0xBF as 0xC1, v; any other single pixel alone.
std::uint8_t* EncodeRow(const std::uint8_t* pixels, int width, std::uint8_t* out) {
  int x = 0;
  while (x < width) {
    const std::uint8_t value = pixels[x];
    int run = 1;
    while (x + run < width && pixels[x + run] == value) ++run;
    x += run;
    for (; run > 63; run -= 63) {
      *out++ = 0xFF;
      *out++ = value;
    }
    if (run >= 2 || value > 0xBF) *out++ = static_cast<std::uint8_t>(0xC0 + run);
    *out++ = value;
  }
  return out;
}

void PutHeader(std::uint8_t* out, int width, int height) {
  std::memset(out, 0, 128);
  const auto word = [out](int at, int value) {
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
}

std::uint8_t* PutPalette(std::uint8_t* out, bool transparent) {
  *out++ = 0x0C;
  std::memcpy(out, kBuiltInPalette, 768);
  if (transparent) std::memcpy(out + 765, kTransparentColour, 3);
  return out + 768;
}

// Whole-image planes: plane k holds the columns x mod 4 = k of every row.
void DecodePlanes(const std::uint8_t* data, std::uint8_t* pixels, std::size_t size, bool skip_zero,
                  bool skip_transparent) {
  for (std::size_t plane = 0; plane < 4; ++plane) {
    for (std::size_t p = plane; p < size; p += 4) {
      const std::uint8_t value = *data++;
      if ((skip_zero && value == 0) || (skip_transparent && value == 255)) continue;
      pixels[p] = value;
    }
  }
}

// Run-length rows, each row plane by plane; runs carry on across planes and
// rows, and the pixels of a run past the end are dropped.
void DecodePackedRows(const std::uint8_t* data, std::uint8_t* pixels, int width, std::size_t size) {
  const std::size_t quarter = static_cast<std::size_t>(width) / 4;
  std::uint8_t* row = pixels;
  std::uint8_t* const last_row = pixels + size - width;
  std::uint8_t* to = row;  // next pixel of the current plane
  std::size_t plane = 0, plane_left = quarter, left = size;
  auto store = [&](std::uint8_t value) {
    *to = value;
    to += 4;
    if (--plane_left > 0) return;
    plane_left = quarter;
    if (++plane == 4) {
      plane = 0;
      if (row != last_row) row += width;
    }
    to = row + plane;
  };
  while (left > 0) {
    const std::uint8_t code = *data++;
    const std::size_t count = code < 128 ? code + 1u : 257u - code;
    const std::size_t stored = count < left ? count : left;
    if (code < 128) {
      for (std::size_t k = 0; k < stored; ++k) store(data[k]);
      data += count;
    } else {
      const std::uint8_t value = *data++;
      for (std::size_t k = 0; k < stored; ++k) store(value);
    }
    left -= stored;
  }
}

// Plane by plane, row by row, codes up to a 0: literals and skips.
void DecodeSparseRuns(const std::uint8_t* data, std::uint8_t* pixels, int width, int height) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < height; ++y) {
      std::size_t p = static_cast<std::size_t>(y) * width + plane;
      for (std::uint8_t code = *data++; code != 0; code = *data++) {
        if (code >= 128) {
          p += 4 * static_cast<std::size_t>(256 - code);
          continue;
        }
        for (int k = 0; k < code; ++k, p += 4) {
          const std::uint8_t value = *data++;
          if (p < size) pixels[p] = value;
        }
      }
    }
  }
}

int InMemory(const char* archive_path, const std::string& out_path) {
  const int fd = open(archive_path, O_RDONLY);
  if (fd < 0) Fail(archive_path);
  struct stat info;
  if (fstat(fd, &info) != 0) Fail(archive_path);
  const Image image = FindImage(fd);
  const std::size_t archive_size = static_cast<std::size_t>(info.st_size);
  std::uint8_t* const archive = Allocate(archive_size);
  ReadAt(fd, archive, archive_size, 0);
  close(fd);
  const std::size_t size = static_cast<std::size_t>(image.width) * image.height;
  const std::uint8_t* data = archive + image.data;
  const bool transparent = image.format != 16 && image.format != 18;
  std::uint8_t* const pixels = Allocate(size);
  if (transparent) std::memset(pixels, 255, size);
  switch (image.format) {
    case 16:
    case 21:
      DecodePlanes(data, pixels, size, false, image.format == 21);
      break;
    case 17:
      DecodePlanes(data, pixels, size, false, true);
      DecodePlanes(data + (size + 7) / 8 * 8, pixels, size, true, true);
      break;
    case 18:
      DecodePackedRows(data, pixels, image.width, size);
      break;
    case 23:
      DecodeSparseRuns(data, pixels, image.width, image.height);
      break;
    default:
      std::fprintf(stderr, "floor_converter: format %d\n", image.format);
      return 2;
  }
  std::uint8_t* const out = Allocate(128 + 2 * size + 769);
  PutHeader(out, image.width, image.height);
  std::uint8_t* end = out + 128;
  for (int y = 0; y < image.height; ++y) {
    end = EncodeRow(pixels + static_cast<std::size_t>(y) * image.width, image.width, end);
  }
  end = PutPalette(end, transparent);
  const int out_fd = CreateNew(out_path);
  WriteAt(out_fd, out, static_cast<std::size_t>(end - out), 0);
  if (close(out_fd) != 0) Fail(out_path);
  return 0;
}

int ThroughWorkFile(const char* archive_path, const std::string& out_path) {
  const int fd = open(archive_path, O_RDONLY);
  if (fd < 0) Fail(archive_path);
  const Image image = FindImage(fd);
  if (image.format != 16) {
    std::fprintf(stderr, "floor_converter --bands: format 16 only\n");
    return 2;
  }
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t quarter = width / 4;
  const std::size_t plane_size = quarter * static_cast<std::size_t>(image.height);
  const std::string work_path = out_path + ".work";
  const int work = CreateNew(work_path);
  std::vector<std::uint8_t> stored(quarter * kBandRows);
  std::vector<std::uint8_t> band(width * kBandRows);
  for (int y0 = 0; y0 < image.height; y0 += kBandRows) {
    const int rows = image.height - y0 < kBandRows ? image.height - y0 : kBandRows;
    for (std::size_t plane = 0; plane < 4; ++plane) {
      ReadAt(fd, stored.data(), quarter * rows, static_cast<off_t>(image.data + plane * plane_size + y0 * quarter));
      const std::uint8_t* from = stored.data();
      for (std::size_t p = plane; p < width * rows; p += 4) band[p] = *from++;
    }
    WriteAt(work, band.data(), width * rows, static_cast<off_t>(y0 * width));
  }
  close(fd);
  const int out_fd = CreateNew(out_path);
  std::vector<std::uint8_t> out(2 * width * kBandRows + 769);
  PutHeader(out.data(), image.width, image.height);
  WriteAt(out_fd, out.data(), 128, 0);
  off_t at = 128;
  for (int y0 = 0; y0 < image.height; y0 += kBandRows) {
    const int rows = image.height - y0 < kBandRows ? image.height - y0 : kBandRows;
    ReadAt(work, band.data(), width * rows, static_cast<off_t>(y0 * width));
    std::uint8_t* end = out.data();
    for (int y = 0; y < rows; ++y) end = EncodeRow(band.data() + y * width, image.width, end);
    WriteAt(out_fd, out.data(), static_cast<std::size_t>(end - out.data()), at);
    at += end - out.data();
  }
  std::uint8_t* end = PutPalette(out.data(), false);
  WriteAt(out_fd, out.data(), static_cast<std::size_t>(end - out.data()), at);
  close(work);
  unlink(work_path.c_str());
  if (close(out_fd) != 0) Fail(out_path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--bands") == 0) return ThroughWorkFile(argv[2], argv[3]);
  if (argc == 3) return InMemory(argv[1], argv[2]);
  std::fprintf(stderr, "usage: %s [--bands] ARCHIVE OUT.pcx\n", argv[0]);
  return 2;
}

#include "golden_corpus.h"

#include <array>

#include "support/tlb_builder.h"

namespace {

constexpr std::uint8_t kFormats[] = {kTlbOpaquePlanar, kTlbLayeredPlanar, kTlbPackedRows,
                                     kTlbTransparentPlanar, kTlbSparseRuns};

bool Transparent(std::uint8_t format) { return format != kTlbOpaquePlanar && format != kTlbPackedRows; }

// Pattern pixels with a few transparent holes in the formats that have them.
TlbImage Image(std::uint8_t format, int width, int height, int seed, std::int16_t dx = 0, std::int16_t dy = 0) {
  std::vector<std::uint8_t> pixels = PatternPixels(width, height, seed);
  if (Transparent(format)) {
    for (std::size_t at = static_cast<std::size_t>(seed) % 5; at < pixels.size(); at += 7) pixels[at] = 255;
  }
  return MakeTlbImage(format, pixels, width, height, dx, dy);
}

TlbPalette Palette(int first, int count) {
  TlbPalette palette{static_cast<std::int16_t>(first), static_cast<std::int16_t>(count), {}};
  for (int i = 0; i < 3 * count; ++i) palette.colours.push_back(static_cast<std::uint8_t>(i * 37 + first));
  return palette;
}

TlbSet Set(int images, int width, int height, int seed, bool palette = true) {
  TlbSet set;
  for (int i = 0; i < images; ++i) {
    set.images.push_back(Image(kFormats[(i + seed) % 5], width + 4 * (i % 3), height + (i % 4), seed + i));
  }
  if (palette) set.palette = Palette(16 * seed % 200, 8);
  return set;
}

std::vector<GoldenArchive> Build() {
  std::vector<GoldenArchive> corpus;
  const auto add = [&corpus](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    corpus.push_back({name, AsString(bytes)});
  };
  // Each storage format, own size.
  TlbSet own;
  for (int i = 0; i < 5; ++i) own.images.push_back(Image(kFormats[i], 12 + 4 * i, 9 + i, i + 1));
  own.palette = Palette(250, 6);
  add("art1.tlb", BuildSingleSetTlb(own));
  add("artx.tlb", BuildSingleSetTlb(own, true));  // the extra entry
  TlbSet plain = own;
  plain.palette.reset();
  add("artn.tlb", BuildSingleSetTlb(plain));  // no palette: the test value is zero
  // Sheets: the first image is wider than its cell, so the second covers part of it.
  TlbSet sheet = Set(12, 20, 16, 2);
  sheet.images[0] = Image(kTlbPackedRows, 40, 20, 9);
  add("alw1.tlb", BuildSingleSetTlb(sheet));
  add("wil1.tlb", BuildSingleSetTlb(Set(25, 24, 20, 3)));
  add("8x8a.tlb", BuildSingleSetTlb(Set(13, 48, 30, 4)));
  // Sprite views, offset within their frames.
  TlbSet sprite;
  sprite.images.push_back(Image(kTlbSparseRuns, 40, 50, 5, 2, 3));
  sprite.images.push_back(Image(kTlbTransparentPlanar, 32, 30, 6, -1, 1));
  sprite.images.push_back(Image(kTlbLayeredPlanar, 24, 20, 7, 0, 0));
  add("spr1.tlb", BuildSingleSetTlb(sprite));
  add("cbo1.tlb", BuildSingleSetTlb(Set(7, 16, 16, 5)));
  add("cbo2.tlb", BuildSingleSetTlb(Set(4, 48, 40, 6)));
  TlbSet window;
  window.images.push_back(Image(kTlbSparseRuns, 40, 40, 8, -4, -6));
  window.images.push_back(Image(kTlbOpaquePlanar, 60, 30, 9, 20, 4));
  add("bac1.tlb", BuildSingleSetTlb(window));
  add("gen1.tlb", BuildSingleSetTlb(Set(3, 100, 50, 7)));
  // Multi-set files: a sheet whose second set is shorter (its page shows the
  // first set's last cells), and own-size sets.
  add("alwm.tlb", BuildMultiSetTlb({Set(10, 20, 16, 8), Set(7, 24, 20, 9)}, true));
  add("artm.tlb", BuildMultiSetTlb({Set(3, 16, 8, 10), Set(2, 20, 12, 11)}, true));
  // The 190-image pair file.
  add("cpi1.tlb", BuildSingleSetTlb(Set(190, 8, 6, 12)));
  return corpus;
}

}  // namespace

const std::vector<GoldenArchive>& GoldenCorpus() {
  static const std::vector<GoldenArchive> corpus = Build();
  return corpus;
}

void WriteGoldenCorpus(const TempDir& dir) {
  for (const GoldenArchive& archive : GoldenCorpus()) dir.Write(archive.name, archive.bytes);
}

std::string RepeatedBlacksArchive() {
  TlbSet set;
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 20 * 10; ++i) pixels.push_back(std::array<std::uint8_t, 6>{0, 41, 72, 5, 7, 20}[i % 6]);
  set.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, 20, 10));
  return AsString(BuildSingleSetTlb(set));
}

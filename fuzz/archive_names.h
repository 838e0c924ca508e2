#pragma once
#include <cstdint>
#include <string>

// The archive names a fuzz input can take. The layout comes from the name's
// first three letters, so the first input byte picks one name per layout,
// plus the special names and the name rules of the pictures (title.tlb's
// palette, 7- and 8-letter bases, a long base name).
inline constexpr const char* kFuzzArchiveNames[] = {
    "alw1.tlb",  // Sheet
    "top1.tlb",  // Sheet
    "com1.tlb",  // Sheet
    "dun1.tlb",  // Sheet
    "wil1.tlb",  // SplitSheet
    "8x8a.tlb",  // WallPage
    "spr1.tlb",  // SpriteViews
    "cbo1.tlb",  // Pair
    "cpi1.tlb",  // Pair
    "bac1.tlb",  // Window
    "pic1.tlb",  // Window
    "gen1.tlb",  // Centred
    "big1.tlb",  // Centred
    "own1.tlb",  // OwnSize
    "title.tlb",  // OwnSize, the palette read the title's way
    "abcdefg.tlb",  // OwnSize, 7-letter base: 5-letter prefix when numbered
    "alwabcde.tlb",  // Sheet, 8-letter base
    "walls-and-floors.tlb",  // OwnSize, long base name kept whole
};
inline constexpr int kFuzzArchiveNameCount =
    static_cast<int>(sizeof kFuzzArchiveNames / sizeof kFuzzArchiveNames[0]);

inline std::string FuzzArchiveName(std::uint8_t selector) {
  return kFuzzArchiveNames[selector % kFuzzArchiveNameCount];
}

#pragma once
#include <cstdint>

// The program-wide records of one archive's conversion. Every routine of the
// extraction and picture output reads and updates these; ResetConversionState
// puts them back to their start-up values.

// How the images of the current archive become pictures, chosen from its
// three-letter set code. Reset to all zeros at the start of every archive.
struct SetSettingsRecord {
  std::int16_t SheetMode = 0;        // images composed into sheet or wall pages
  std::int16_t FullScreen = 0;       // pictures placed on the 320 x 200 screen
  std::int16_t WallPieceCount = 0;   // pieces of the wall being composed
  std::int16_t SplitFlag = 0;        // "wil": the sheet is split in two halves
  std::int16_t WallNumber = 0;       // "8x8": number of the next wall page, from 1
  std::int16_t WindowFlag = 0;       // "bac", "pic"
  std::int16_t CentredFlag = 0;      // "gen", "big"
  std::int16_t PairFlag = 0;         // "cbo", "cpi"
  std::int16_t SpriteViewsLeft = 0;  // "spr": views still to place on the sprite page
  std::int16_t OddPairState = 0;     // the 190-image pair file: 0, 1 or 2
  std::int16_t SheetCanvasMade = 0;  // the sheet canvas of this archive exists
  std::int16_t CompanionFlag = 0;    // the name was a ".dif" file and was replaced
  bool operator==(const SetSettingsRecord&) const = default;
};
extern SetSettingsRecord SetSettings;

// The resolved layout of the archive, or of its current set.
struct ArchiveLayoutRecord {
  // File header fields as read.
  std::uint32_t ArchiveTag = 0;
  std::uint32_t ContentTag = 0;
  std::int16_t EntryCount = 0;
  std::int16_t ExtraEntryFlag = 0;
  // Resolved.
  std::int16_t MultiSet = 0;
  std::uint32_t SetBase = 0;
  std::uint32_t ImageTableStart = 0;  // T, absolute
  std::int16_t ImageTotal = 0;        // C, the images of the file or set
  std::int16_t PalettePresent = 0;
  std::uint32_t PaletteEntryPosition = 0;  // absolute
  std::int16_t SetCount = 0;               // S, multi-set files only
  std::uint32_t NextSetEntry = 0;          // position of the next set entry
  bool operator==(const ArchiveLayoutRecord&) const = default;
};
extern ArchiveLayoutRecord ArchiveLayout;

// The first 8 bytes of the current image.
struct ImageHeaderRecord {
  std::int16_t Height = 0;   // H
  std::int16_t OffsetY = 0;  // dy
  std::int16_t OffsetX = 0;  // dx
  std::uint8_t WidthCode = 0;
  std::uint8_t Format = 0;   // storage format (high byte of the word at offset 6)
  std::int16_t Width = 0;    // W = 4 x width code
  bool operator==(const ImageHeaderRecord&) const = default;
};
extern ImageHeaderRecord ImageHeader;

// The per-archive counters of the conversion driver.
struct ConversionRecord {
  std::int16_t SetsLeft = 0;
  std::int16_t ImageIndex = 0;   // image last read in the current set, from 1
  std::int16_t ImageEnd = 0;     // the image loop runs while ImageIndex < ImageEnd
  std::int16_t ImagesDone = 0;   // images read since the start of the archive
  std::int16_t WallPiece = 0;    // piece of the current image within its wall
  std::int16_t ImageCount = 0;   // the count announced for the current set
  std::int16_t PictureNumber = 0;  // number of the last picture written
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
  std::int16_t PictureReady = 0;
  std::int32_t FirstPairWidth = 0;
  std::int32_t FirstPairHeight = 0;
  std::uint32_t NextImageEntry = 0;  // position of the next image entry
  std::uint32_t ImagePosition = 0;   // where the current image's header lies
  std::uint8_t LastFormat = 0;       // storage format of the image placed last
  std::int16_t PagePromoted = 0;     // the current set's sheet page was finished
  bool operator==(const ConversionRecord&) const = default;
};
extern ConversionRecord Conversion;

// Back to start-up values (every record of the engine).
void ResetConversionRecords();

#pragma once
#include <cstdint>
#include <string>

// The PCX writer: version 5, one 8-bit plane, run-length encoded, with the
// 256-colour palette at the end. A picture is written in one forward pass
// into "big.tmp"; the header goes over its first bytes at the end, when the
// size is known, and only then does the file get its picture name.

struct PcxWriterRecord {
  // Pixels in every row of the picture being written: 320 for a screen page,
  // more when a page's margins and image together are wider.
  std::int32_t RowWidth = 320;
  bool operator==(const PcxWriterRecord&) const = default;
};
extern PcxWriterRecord PcxWriter;

inline constexpr std::int32_t kPcxHeaderSize = 128;
inline constexpr std::int32_t kPcxHeaderWritten = 74;  // bytes 74 to 127 stay zero

// The 74 header bytes of a picture of width x height.
void MakePcxHeader(std::int32_t width, std::int32_t height, std::uint8_t header[kPcxHeaderWritten]);

// Creates "big.tmp" as the output file, 128 bytes long, the next write at 128.
void CreatePcxWorkFile();
// The same without its progress tick, for a caller that counts it later.
void CreatePcxWorkFileUncounted();
// Encodes the next width pixels of the input file (read with the pixel reader).
void EncodeImageRow(std::int32_t width);
// Encodes a row of width pixels (at most 1020) held in memory; the byte
// before it and the 64 after it must be readable.
void EncodeImageRowFrom(const std::uint8_t* pixels, std::int32_t width);
// While into is set, the progress ticks of the pieces of rows and runs are
// added to it instead of shown (their looks at the input are taken as
// ever), for a caller that shows their dots later (nullptr: counted again).
void HoldRowTicks(std::int32_t* into);
// count pixels of one colour; nothing when count is 0 or less.
void WriteSolidRun(std::uint8_t colour, std::int32_t count);
// count rows of RowWidth pixels of colour 0.
void WriteBlankRows(std::int32_t count);
// count rows of 16 pixels of colour 0, 88 of colour 255 and the rest 0.
void WriteWindowRows(std::int32_t count);
// Appends the palette marker and the page's palette to the PCX work file,
// its rows written.
struct FinishedPage;
void WritePaletteTrailer(const FinishedPage& page);
// Header, close, name, replace, "Success!" (and the name taken, when
// another archive of the run had the usual one).
void FinishPcx(std::int32_t width, std::int32_t height);

void ResetPcxWriter();

#pragma once
#include <cstdint>

// The image uses of the work files: the PixelFile ("f1.tmp") holds the image
// just decoded or a finished page, the CanvasFile ("f2.tmp") a page being put
// together, one byte per pixel in row order. Pictures are composed on disk so
// memory stays flat whatever the image size. The input file is slot 2 and the
// output file slot 1; every failure ends in the error report.

inline constexpr int kOutputSlot = 1;
inline constexpr int kInputSlot = 2;

// Creates the named file empty and opens it as the output file.
void CreateWorkFile(const char* name);
// "f1.tmp" as the input file.
void OpenPixelFile();
// "f2.tmp" as the output file.
void OpenCanvasFile();
// Creates "f2.tmp" of byte_count zeros, left open as the output file at its end.
void CreateBlankCanvas(std::int32_t byte_count);
// Appends count bytes to the output file: zeros, or (copy) bytes read in
// order from the input file. A count of 0 or less does nothing.
void AppendBytes(std::int32_t count, bool copy_from_input);
// Appends byte_count bytes of 255 (the transparent colour).
void FillTransparent(std::int32_t byte_count);
// With the PixelFile open as the input file, reads its first bytes (at most
// 32000) into the ReadBuffer and leaves the file positioned after them.
void PreloadPixelFile();
// Copies the PixelFile of width x height pixels into the canvas open as the
// output file: row y goes to offset + y x stride. Closes both files.
void BlitImage(std::uint32_t offset, std::uint32_t stride, std::int32_t width,
               std::int32_t height);
// The finished page ("f2.tmp") becomes the PixelFile ("f1.tmp").
void PromoteCanvas();
// The page last written ("f1.tmp") becomes the canvas ("f2.tmp") again.
void DemotePixelFile();
// Makes the closed PixelFile at least byte_count bytes long, the added bytes
// 0, so a page reads back whole even where its canvas was created smaller.
void ExtendPixelFile(std::uint32_t byte_count);
// Closes a slot when it is open; nothing is reported.
void CloseSlotQuietly(int slot);

// Closes the input and output files where they are open; nothing is
// reported (for work given up by a failure: OnUnwinding).
void CloseInputAndOutputQuietly();

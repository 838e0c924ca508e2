#pragma once
#include <cstdint>

struct FinishedPage;

// A picture of one image and nothing else (its own size, or one image with
// margins and filler rows) written as the image is decoded: each band of
// rows goes straight into the PCX work file, and no PixelFile holds the
// image, so an image is encoded while its band is still in the cache and
// its pixels are never written out and read back.
//
// What the picture and the screen show is what the PCX writer gives over
// the PixelFile: the same bytes, the same progress ticks and so the same
// dots, "Compressing" after the dots of the decoding. The dots of the
// picture's rows are held while the image is decoded and shown after
// "Compressing", with those its reading of the PixelFile would have
// counted; their looks at the input (Esc, keys typed ahead, signals) are
// taken as the rows are written. A failure of the archive shows the dots of the decoding done
// before it, as ever; a write of the picture that fails while the image is
// decoded ends in the error report of the row encoding (section 3).

// Whether the run's pictures are written so (PCX pictures, with nothing
// watching the composition), and the picture of an image of width x height
// is one the PCX writer writes at once (pixels, and not too large); plans
// it.
bool PageStreams(std::int32_t width, std::int32_t height);
// Starts the picture planned: the PCX work file ("big.tmp") made as the
// output file and the filler rows above the image written.
void BeginStreamedPage();
// The next count rows of the image, each width pixels (as begun) in row
// order; the byte before them and the 64 after them must be readable.
void StreamPageRows(const std::uint8_t* rows, std::int32_t count);
// With the image decoded and the archive closed: the rest of the picture
// as the PCX writer writes it, to "Success!" (the archive is open again
// as the input file).
void FinishStreamedPage(const FinishedPage& page);

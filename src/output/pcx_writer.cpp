/*
 * Turns a finished page into a PCX picture in one forward pass over the work file. The picture
 * plan is made first and decides whether anything is written; then 128 placeholder bytes, the
 * encoded rows and the palette go out in that order. The header comes last, written back over the
 * start of the file, and only after the file is closed does it get its picture name.
 */
#include "output/pcx_writer.h"

#include <cstring>
#include <string>

#include "files/file_slots.h"
#include "output/output_names.h"
#include "output/page_encoding.h"
#include "output/picture_writer.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/termination.h"

PcxWriterRecord PcxWriter;
PictureOutputRecord PictureOutput;

namespace {

// Low byte first: 320 is stored as 0x40, 0x01. Anything above 65535 would lose its high bits,
// which is why WritePcxPicture turns such pages away first.
void PutWord(std::uint8_t* at, std::int32_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void MakePcxHeader(std::int32_t width, std::int32_t height,
                   std::uint8_t header[kPcxHeaderWritten]) {
  std::memset(header, 0, kPcxHeaderWritten);
  header[0] = 0x0A;
  header[1] = 0x05;
  header[2] = 0x01;
  header[3] = 0x08;
  // The last column and row, counted from 0: a 320 x 200 picture stores 319 and 199.
  PutWord(header + 8, width - 1);
  PutWord(header + 10, height - 1);
  PutWord(header + 12, width);
  PutWord(header + 14, height);
  std::memset(header + 16, 0x30, 48);
  header[64] = 0x00;
  header[65] = 0x01;
  PutWord(header + 66, width);
  PutWord(header + 68, 0);
  PutWord(header + 70, width);
  PutWord(header + 72, height);
}

void CreatePcxWorkFileUncounted() {
  CreateWorkFile(kBigTmp);
  // 72 + 56 = 128, where the rows begin. The header later covers bytes 0 to 73, so the skipped
  // start needs no write here.
  SlotSeek(kOutputSlot, 72);
  CheckError();
  std::uint8_t zeros[56] = {};
  SlotWrite(kOutputSlot, zeros, sizeof zeros);
  CheckError();
}

void CreatePcxWorkFile() {
  CreatePcxWorkFileUncounted();
  ProgressTick();
}

void WritePaletteTrailer(const FinishedPage& page) {
  Ending.SectionNumber = kSectionPalette;
  const std::uint8_t marker = 0x0C;
  SlotWrite(kOutputSlot, &marker, 1);
  CheckErrorAndTick();
  // AppendPalette makes the archive the input file again, so all rows must have been read from the
  // PixelFile by now.
  page.AppendPalette(page.Transparent);
}

void FinishPcx(std::int32_t width, std::int32_t height) {
  Ending.SectionNumber = kSectionFinishPicture;
  SlotSeek(kOutputSlot, 0);
  CheckError();
  std::uint8_t header[kPcxHeaderWritten];
  MakePcxHeader(width, height, header);
  SlotWrite(kOutputSlot, header, kPcxHeaderWritten);
  CheckErrorAndTick();
  SlotClose(kOutputSlot);
  CheckError();
  NameFinishedPicture();
}

namespace {

// A page no PCX header can declare gives up the archive, naming the
// picture it would have been: a PNG holds it.
[[noreturn]] void RefuseBeyondPcx() {
  // A page too large both ways is reported as too tall.
  const bool tall = PicturePlan.Height > 65535;
  GiveUpArchive(FormOutputName() + " would be " + std::to_string(PicturePlan.Width) + " x " +
                std::to_string(PicturePlan.Height) + " pixels, " + (tall ? "taller" : "wider") +
                " than a PCX can be (65535 " + (tall ? "rows" : "columns") + " at most; --format png writes it)");
}

bool WritePcxPicture(const FinishedPage& page) {
  const PlannedPicture planned = PlanPicture(page.Width, page.Height);
  if (planned == PlannedPicture::NoPixels) return false;
  if (planned == PlannedPicture::BeyondPcx) RefuseBeyondPcx();
  OpenPixelFile();
  CreatePcxWorkFile();
  PrintText("Compressing");
  EncodePage();
  WritePaletteTrailer(page);
  // The planned size, not the page's own, since margins and filler rows count too.
  FinishPcx(PicturePlan.Width, PicturePlan.Height);
  return true;
}

}  // namespace

const PictureWriter kPcxPictureWriter = {".pcx", WritePcxPicture};

void ResetPcxWriter() { PcxWriter = PcxWriterRecord{}; }

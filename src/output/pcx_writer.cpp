#include "output/pcx_writer.h"

#include <cstring>
#include <string>

#include "extract/pixel_reader.h"
#include "output/output_names.h"
#include "output/work_files.h"
#include "platform/error_code.h"
#include "platform/file_slots.h"
#include "platform/fs_ops.h"
#include "shell/console.h"
#include "shell/termination.h"

PcxWriterRecord PcxWriter;

namespace {

constexpr std::int32_t kLongestRun = 63;

void WritePair(std::uint8_t first, std::uint8_t second) {
  const std::uint8_t bytes[2] = {first, second};
  SlotWrite(kOutputSlot, bytes, 2);
  CheckErrorAndTick();
}

void WriteRun(std::uint8_t value, std::int32_t length) {
  while (length > kLongestRun) {
    WritePair(0xFF, value);
    length -= kLongestRun;
  }
  if (length >= 2) {
    WritePair(static_cast<std::uint8_t>(0xC0 + length), value);
  } else if (length == 1) {
    if (value > 0xBF) {
      WritePair(0xC1, value);
    } else {
      SlotWrite(kOutputSlot, &value, 1);
      CheckErrorAndTick();
    }
  }
}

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

void CreatePcxWorkFile() {
  CreateWorkFile(kBigTmp);
  SlotSeek(kOutputSlot, 72);
  CheckError();
  std::uint8_t zeros[56] = {};
  SlotWrite(kOutputSlot, zeros, sizeof zeros);
  CheckErrorAndTick();
}

void EncodeImageRow(std::int32_t width) {
  std::int32_t length = 0;
  std::uint8_t value = 0;
  for (std::int32_t n = 0; n < width; ++n) {
    const std::uint8_t pixel = NextPixelByte();
    Ending.SectionNumber = 3;
    if (length == 0) {
      value = pixel;
      length = 1;
    } else if (pixel == value) {
      ++length;
    } else {
      WriteRun(value, length);
      value = pixel;
      length = 1;
    }
  }
  WriteRun(value, length);
}

void WriteSolidRun(std::uint8_t colour, std::int32_t count) {
  while (count > kLongestRun) {
    WritePair(0xFF, colour);
    count -= kLongestRun;
  }
  if (count > 0) WritePair(static_cast<std::uint8_t>(0xC0 + count), colour);
}

void WriteBlankRows(std::int32_t count) {
  for (std::int32_t n = 0; n < count; ++n) WriteSolidRun(0, PcxWriter.RowWidth);
}

void WriteWindowRows(std::int32_t count) {
  for (std::int32_t n = 0; n < count; ++n) {
    WriteSolidRun(0, 16);
    WriteSolidRun(255, 88);
    WriteSolidRun(0, PcxWriter.RowWidth - 104);
  }
}

void FinishPcx(std::int32_t width, std::int32_t height) {
  Ending.SectionNumber = 12;
  SlotSeek(kOutputSlot, 0);
  CheckError();
  std::uint8_t header[kPcxHeaderWritten];
  MakePcxHeader(width, height, header);
  SlotWrite(kOutputSlot, header, kPcxHeaderWritten);
  CheckErrorAndTick();
  SlotClose(kOutputSlot);
  CheckError();
  const std::string name = FormOutputName();
  FsDelete(name);
  ErrorCode = 0;
  FsRename(kBigTmp, name);
  CheckError();
  PrintText("Success!");
  EndLine();
}

void ResetPcxWriter() { PcxWriter = PcxWriterRecord{}; }

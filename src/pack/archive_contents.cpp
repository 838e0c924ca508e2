#include "pack/archive_contents.h"

#include <algorithm>

#include "extract/archive_layout.h"
#include "extract/image_decoders.h"
#include "files/file_slots.h"
#include "files/whole_files.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

constexpr std::uint32_t kHeaderEnd = 34;  // the fields up to the palette test value
constexpr std::uint32_t kTitlePalette = 110;
constexpr std::uint32_t kTitlePaletteBytes = 96;

void DecodeCurrentImage(StoredImage& image) {
  const std::int32_t size = ImageHeader.Height > 0 ? ImageHeader.Width * ImageHeader.Height : 0;
  image.Decoded = true;
  if (size == 0) {
    image.DataEnd = image.Position + 8;
    return;
  }
  CreateWorkFile(kF1Tmp);
  DecodeImage();
  image.DataEnd = PixelReaderNextPosition();
  SlotClose(kOutputSlot);
  CheckError();
  std::string pixels;
  ReadWholeWorkFile(kF1Tmp, pixels);
  CheckError();
  pixels.resize(static_cast<std::size_t>(size), '\xFF');
  image.Pixels.assign(pixels.begin(), pixels.end());
}

std::uint32_t DwordIn(const std::string& bytes, std::uint32_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return 0;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::uint32_t>(i)]);
  return value;
}

std::int32_t WordIn(const std::string& bytes, std::uint32_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// The palette record of the current set, as the palette stage takes it.
void NotePalette(const std::string& bytes, ArchiveContents& contents) {
  std::string palette;
  if (Frontend.ArchiveName == "title.tlb" && bytes.size() >= kTitlePalette + kTitlePaletteBytes) {
    palette = bytes.substr(kTitlePalette, kTitlePaletteBytes);
    contents.Fixed.push_back({kTitlePalette, kTitlePalette + kTitlePaletteBytes});
  }
  if (ArchiveLayout.PalettePresent != 0) {
    const std::uint32_t entry = ArchiveLayout.PaletteEntryPosition;
    contents.Offsets.push_back({entry, ArchiveLayout.SetBase});
    const std::uint32_t record = ArchiveLayout.SetBase + DwordIn(bytes, entry);
    const std::int32_t count = std::max(0, WordIn(bytes, record + 4));
    const std::uint32_t end = std::min<std::uint64_t>(bytes.size(), std::uint64_t{record} + 8 + 3u * count);
    if (record < end) {
      palette += bytes.substr(record, end - record);
      contents.Fixed.push_back({record, end});
    }
  }
  contents.PaletteBytes.push_back(palette);
}

bool SameLayout(const ArchiveLayoutRecord& a, const ArchiveLayoutRecord& b) {
  return a.MultiSet == b.MultiSet && a.ImageTableStart == b.ImageTableStart &&
         a.ImageTotal == b.ImageTotal && a.PalettePresent == b.PalettePresent &&
         a.PaletteEntryPosition == b.PaletteEntryPosition && a.SetCount == b.SetCount;
}

}  // namespace

bool ReadArchiveContents(const std::string& bytes, ArchiveContents& contents,
                         const ContentsWalk& walk) {
  const OnUnwinding close_files(CloseInputAndOutputQuietly);
  const ArchiveContents* expected = walk.Expected;
  contents = ArchiveContents{};
  Conversion = ConversionRecord{};
  TakeGroupsFromFile();
  // The file under the archive's name may be another than the one the last
  // conversion kept open (the new archive written for its check).
  ReleaseArchive();
  OpenArchive();
  ReadArchiveHeader();
  ResolveArchiveLayout();
  contents.Layout = ArchiveLayout;
  if (expected != nullptr && !SameLayout(contents.Layout, expected->Layout)) {
    CloseSlotQuietly(kInputSlot);
    return false;
  }
  contents.Fixed.push_back({0, kHeaderEnd});
  // The file's entry table: offsets from the start of the file.
  for (std::int32_t i = 0; i < ArchiveLayout.EntryCount; ++i) {
    const std::uint32_t at = 16 + 4u * static_cast<std::uint32_t>(i);
    if (at + 4 > bytes.size()) break;
    contents.Offsets.push_back({at, 0});
  }

  const std::int32_t sets = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;
  for (std::int32_t set = 1; set <= sets; ++set) {
    if (ArchiveLayout.MultiSet != 0) {
      contents.Offsets.push_back({ArchiveLayout.NextSetEntry, 0});
      SelectSet(ArchiveLayout.NextSetEntry);
      contents.Fixed.push_back({ArchiveLayout.SetBase + 8, ArchiveLayout.SetBase + 10});
    }
    const std::size_t index = contents.SetImages.size();
    contents.SetImages.push_back(std::max<std::int16_t>(ArchiveLayout.ImageTotal, 0));
    if (expected != nullptr &&
        (index >= expected->SetImages.size() || contents.SetImages[index] != expected->SetImages[index])) {
      CloseSlotQuietly(kInputSlot);
      return false;
    }
    NotePalette(bytes, contents);
    Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
    for (std::int32_t entry = 1; entry <= ArchiveLayout.ImageTotal; ++entry) {
      contents.Offsets.push_back({Conversion.NextImageEntry, ArchiveLayout.SetBase});
      StoredImage image;
      image.Set = set;
      image.Entry = entry;
      SeekImage();
      image.Position = Conversion.ImagePosition;
      ReadImageHeader();
      image.Header = ImageHeader;
      image.DataEnd = image.Position + 8;
      if (IsStorageFormat(ImageHeader.Format)) {
        image.Decoded = true;
        if (!walk.Known || !walk.Known(contents.Images.size(), image)) DecodeCurrentImage(image);
      }
      contents.Images.push_back(std::move(image));
    }
    ArchiveLayout.NextSetEntry += 4;
  }
  SlotClose(kInputSlot);
  CheckError();
  return true;
}

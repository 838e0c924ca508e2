#include "pack/archive_contents.h"

#include <algorithm>

#include "extract/archive_layout.h"
#include "extract/image_decoders.h"
#include "files/error_code.h"
#include "files/file_pieces.h"
#include "files/file_slots.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

constexpr std::uint32_t kHeaderEnd = 34;  // the fields up to the palette test value
constexpr std::uint32_t kTitlePalette = 110;
constexpr std::uint32_t kTitlePaletteBytes = 96;

std::int32_t PixelCount() { return ImageHeader.Height > 0 ? ImageHeader.Width * ImageHeader.Height : 0; }

// Decodes the image whose header was just read into the PixelFile, which
// is left closed; the archive is left open.
void DecodeCurrentImage(StoredImage& image) {
  image.Decoded = true;
  if (PixelCount() == 0) {
    image.DataEnd = image.Position + 8;
    return;
  }
  CreateWorkFile(kF1Tmp);
  DecodeImage();
  image.DataEnd = PixelReaderNextPosition();
  SlotClose(kOutputSlot);
  CheckError();
}

// Little-endian values of the archive as they stand; 0 past its end.
std::uint32_t DwordIn(ReadOnlyFile& file, std::uint32_t at) {
  unsigned char bytes[4] = {};
  if (at > file.Size() || file.Size() - at < 4) return 0;
  file.Read(at, bytes, 4);
  return static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::int32_t WordIn(ReadOnlyFile& file, std::uint32_t at) {
  unsigned char bytes[2] = {};
  if (at > file.Size() || file.Size() - at < 2) return 0;
  file.Read(at, bytes, 2);
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

std::string BytesIn(ReadOnlyFile& file, std::uint32_t start, std::uint32_t end) {
  std::string bytes(end - start, '\0');
  bytes.resize(file.Read(start, bytes.data(), bytes.size()));
  return bytes;
}

// A stored offset, with its value. One whose bytes lie past the end of the
// file is no offset of it: nothing reads it (a set of no images never
// reads its palette entry), and nothing can move it.
void NoteOffset(ReadOnlyFile& file, ArchiveContents& contents, std::uint32_t position, std::uint32_t base) {
  if (position > file.Size() || file.Size() - position < 4) return;
  contents.Offsets.push_back({position, base, DwordIn(file, position)});
}

// The palette record of the current set, as the palette stage takes it.
void NotePalette(ReadOnlyFile& file, ArchiveContents& contents) {
  std::string palette;
  if (Frontend.ArchiveName == "title.tlb" && file.Size() >= kTitlePalette + kTitlePaletteBytes) {
    palette = BytesIn(file, kTitlePalette, kTitlePalette + kTitlePaletteBytes);
    contents.Fixed.push_back({kTitlePalette, kTitlePalette + kTitlePaletteBytes});
  }
  if (ArchiveLayout.PalettePresent != 0) {
    const std::uint32_t entry = ArchiveLayout.PaletteEntryPosition;
    NoteOffset(file, contents, entry, ArchiveLayout.SetBase);
    const std::uint32_t record = ArchiveLayout.SetBase + DwordIn(file, entry);
    const std::int32_t count = std::max(0, WordIn(file, record + 4));
    const std::uint32_t end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(file.Size(), std::uint64_t{record} + 8 + 3u * static_cast<std::uint32_t>(count)));
    if (record < end) {
      palette += BytesIn(file, record, end);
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

bool ReadArchiveContents(ReadOnlyFile& file, ArchiveContents& contents, const ContentsWalk& walk) {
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
    if (at + 4 > file.Size()) break;
    NoteOffset(file, contents, at, 0);
  }

  const std::int32_t sets = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;
  for (std::int32_t set = 1; set <= sets; ++set) {
    if (ArchiveLayout.MultiSet != 0) {
      NoteOffset(file, contents, ArchiveLayout.NextSetEntry, 0);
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
    NotePalette(file, contents);
    Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
    for (std::int32_t entry = 1; entry <= ArchiveLayout.ImageTotal; ++entry) {
      NoteOffset(file, contents, Conversion.NextImageEntry, ArchiveLayout.SetBase);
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
        if (!walk.Known || !walk.Known(contents.Images.size(), image)) {
          DecodeCurrentImage(image);
          if (walk.Decoded) walk.Decoded(contents.Images.size(), image);
        }
      }
      contents.Images.push_back(std::move(image));
    }
    ArchiveLayout.NextSetEntry += 4;
  }
  SlotClose(kInputSlot);
  CheckError();
  return true;
}

void DecodeStoredImage(std::uint32_t position, std::vector<std::uint8_t>& pixels) {
  const OnUnwinding close_files(CloseInputAndOutputQuietly);
  OpenArchive();
  SlotSeek(kInputSlot, position);
  CheckError();
  ReadImageHeader();
  StoredImage image;
  image.Position = position;
  DecodeCurrentImage(image);
  SlotClose(kInputSlot);
  CheckError();
  pixels.assign(static_cast<std::size_t>(PixelCount()), 0xFF);
  if (pixels.empty()) return;
  ReadWorkFileStart(kInputSlot, kF1Tmp, pixels.data(), pixels.size());
  CheckError();
}

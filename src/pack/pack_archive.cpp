#include "pack/pack_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "extract/archive_layout.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_pieces.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "files/private_directory.h"
#include "output/work_files.h"
#include "pack/archive_contents.h"
#include "pack/archive_rebuild.h"
#include "pack/image_edits.h"
#include "pack/image_encoders.h"
#include "pack/pack_session.h"
#include "pack/picture_bytes.h"
#include "pack/picture_coverage.h"
#include "pack/picture_reader.h"
#include "pack/pixel_resolution.h"
#include "pack/reference_pictures.h"
#include "shell/failure_words.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

// An image stored anew: where its pixels and its new bytes lie in the
// scratch files.
struct StoredAnew {
  std::uint64_t Pixels = 0;
  ImageReplacement Replacement;
};

struct PackWork {
  PackWork(const PackSource& packed, const PackOptions& how) : source(packed), options(how) {}
  const PackSource& source;
  const PackOptions& options;
  ReadOnlyFile original;  // the archive's copy in the private directory
  ArchiveContents contents;
  ObservedConversion seen;
  std::unordered_map<std::uint32_t, const StoredImage*> images;  // by position, first entry
  ImageEdits edits;
  // The pixels of the images stored anew and their new bytes, set aside
  // until the new archive is written and read back (the run's scratch files).
  ScratchFile* intended = nullptr;
  ScratchFile* encoded = nullptr;
  std::unordered_map<std::uint32_t, StoredAnew> anew;  // by position
  std::int32_t missing = 0;
  std::string refusal;
};

// The position must be a key of images, as at() throws otherwise. An image used by several entries
// is named after the first.
std::string ImageLabel(const PackWork& work, std::uint32_t position) {
  const StoredImage& image = *work.images.at(position);
  std::string label = "image " + std::to_string(image.Entry);
  if (work.contents.Layout.MultiSet != 0) label += " of set " + std::to_string(image.Set);
  return label;
}

// Returns false so that a step can record its reason and leave in one statement; a later call
// replaces the reason.
bool Refuse(PackWork& work, const std::string& what, const std::string& why) {
  work.refusal = what + ": " + why;
  return false;
}

// The file operation that just failed, in plain words with its code.
std::string Cause() { return FailureWords(ErrorCode); }

std::string PictureName(const PackWork& work, const ReferencePicture& picture) {
  if (work.options.Format != PictureFormat::Png) return picture.Name;
  // Takes the last four characters for the extension: page.pcx becomes page.png.
  return picture.Name.substr(0, picture.Name.size() - 4) + ".png";
}

// The most bytes a picture file of width x height in the run's format can
// take, whatever kind of picture an editor saved it as: a 32-bit PCX with
// every byte of its four padded planes a run of its own, or a 16-bit RGBA
// PNG whose rows are stored without compression, with a generous allowance
// of chunks. A file larger than that is refused before it is read.
std::uint64_t LargestPictureFile(const PackWork& work, std::int32_t width, std::int32_t height) {
  const std::uint64_t columns = static_cast<std::uint64_t>(width);
  const std::uint64_t rows = static_cast<std::uint64_t>(height);
  if (work.options.Format == PictureFormat::Png) {
    const std::uint64_t stored = (8 * columns + 1) * rows;  // a filter byte, then 8 bytes a pixel
    return stored + stored / 64 + (std::uint64_t{1} << 20);
  }
  return 128 + 4 * 2 * (columns + 1) * rows + 769 + 4096;
}

// Why a picture's reader gave up, as the refusal says it: the file's read
// that failed, else what the reader found.
std::string Unreadable(const PictureBytes& bytes, const std::string& why) {
  if (bytes.Failed() != 0) return "cannot be read: " + FailureWords(bytes.Failed());
  return "cannot be read: " + why;
}

// The storage format of the image each pixel of a row shows (owners as
// PictureCoverage::Row gives them, images from first to end), 0 where none
// lies.
void RowFormats(const std::int32_t* owners, std::int32_t first, std::int32_t end,
                const std::vector<std::uint8_t>& image_formats, std::size_t width, std::uint8_t* formats) {
  std::memset(formats, 0, width);
  for (std::int32_t x = first; x < end; ++x) {
    if (owners[x] >= 0) formats[x] = image_formats[static_cast<std::size_t>(owners[x])];
  }
}

// Takes what one picture shows of each visible image pixel, a row of the
// user's picture and of the conversion's at a time: each row's colours are
// resolved to the archive's indices, and each run of an image's pixels goes
// to the image's edits. Neither picture is held whole.
bool TakePicture(PackWork& work, const ReferencePicture& reference) {
  const std::string name = PictureName(work, reference);
  // What the conversion wrote lies in the private directory, the current one.
  const std::string own_failure = "the conversion's own picture cannot be read back";
  BytesOfFile own_file;
  if (!own_file.Open(reference.Name)) {
    return Refuse(work, work.source.ArchiveName, "the conversion's own pictures cannot be read back (" + Cause() + ")");
  }
  std::string why;
  const std::unique_ptr<PictureReader> ours = OpenPcxPicture(own_file, why);
  if (ours == nullptr || !ours->Header().Indexed || ours->Header().Palette.size() != 4 * 256) {
    return Refuse(work, name, own_failure);
  }
  ours->TakeIndicesOnly();
  const std::int32_t width = ours->Header().Width;
  const std::int32_t height = ours->Header().Height;
  BytesOfFile user_file;
  if (!user_file.Open(JoinDosPath(work.source.PictureDirectory, name))) {
    if (ErrorCode == kErrFileNotFound) {
      ++work.missing;
      return true;
    }
    if (user_file.NotRegular()) return Refuse(work, name, "not a regular file");
    return Refuse(work, name, "cannot be read: " + Cause());
  }
  const std::uint64_t largest = LargestPictureFile(work, width, height);
  if (user_file.Size() > largest) {
    return Refuse(work, name,
                  "the file is " + std::to_string(user_file.Size()) + " bytes, more than a picture of " +
                      std::to_string(width) + " x " + std::to_string(height) + " can take");
  }
  // A picture left as the conversion wrote it is only compared.
  const bool as_written = work.options.Format != PictureFormat::Png && SameBytes(user_file, own_file);
  std::unique_ptr<PictureReader> user;
  if (!as_written) {
    user = work.options.Format == PictureFormat::Png ? OpenPngPicture(user_file, why) : OpenPcxPicture(user_file, why);
    if (user == nullptr) return Refuse(work, name, Unreadable(user_file, why));
    // The size is known from the header, before any pixel is read.
    if (user->Header().Width != width || user->Header().Height != height) {
      return Refuse(work, name,
                    "the picture is " + std::to_string(user->Header().Width) + " x " +
                        std::to_string(user->Header().Height) + ", the conversion writes " + std::to_string(width) +
                        " x " + std::to_string(height) + ": give it back that size (it was cropped or scaled)");
    }
    if (work.options.IgnorePalette && !user->Header().Indexed) {
      return Refuse(work, name,
                    "it is " + user->Header().Kind +
                        ", which holds colours and no palette indices: pack it without --ignore-palette");
    }
  }

  const PictureCoverage coverage(reference);
  if (coverage.Width() != width || coverage.Height() != height) {
    return Refuse(work, name, "the conversion's geometry does not match its own picture");
  }
  std::vector<std::uint8_t> image_formats(reference.Images.size(), 0);
  for (std::size_t index = 0; index < reference.Images.size(); ++index) {
    image_formats[index] = work.images.at(reference.Images[index].ImagePosition)->Header.Format;
  }
  std::uint8_t palette[768];
  for (int entry = 0; entry < 256; ++entry) std::memcpy(palette + 3 * entry, &ours->Header().Palette[4 * entry], 3);
  const PictureHeader none;
  PixelResolver resolver(palette, reference.Transparent, work.options.IgnorePalette,
                         user != nullptr ? user->Header() : none);
  const std::size_t columns = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> resolved(columns);
  std::vector<std::uint8_t> formats(columns);
  std::vector<std::int32_t> owners(columns);
  std::vector<std::uint32_t> sources(columns);

  // The images' pixels of a row from column to stop, a run of one image's
  // pixels at a time, to the image's edits.
  const auto take_images = [&](std::size_t row, const std::uint8_t* shown, const std::uint8_t* converted,
                               std::size_t column, std::size_t stop) {
    while (column < stop) {
      const std::int32_t owner = owners[column];
      std::size_t end = column + 1;
      if (owner < 0) {
        while (end < stop && owners[end] < 0) ++end;
        column = end;
        continue;
      }
      const std::uint32_t first = sources[column];
      while (end < stop && owners[end] == owner && sources[end] == first + (end - column)) ++end;
      const std::uint32_t position = reference.Images[static_cast<std::size_t>(owner)].ImagePosition;
      std::size_t clash = 0;
      std::string earlier;
      if (!work.edits.Take(position, first, shown + column, converted + column, end - column, name, clash, earlier)) {
        return Refuse(work, name,
                      ImageLabel(work, position) + " shows differently here and on " + earlier + " (pixel " +
                          std::to_string(column + clash) + ", " + std::to_string(row) +
                          "): paint it alike on both pictures");
      }
      column = end;
    }
    return true;
  };

  PictureRow own_row;
  PictureRow user_row;
  for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
    if (!ours->NextRow(own_row)) return Refuse(work, name, own_failure);
    const std::uint8_t* const converted = own_row.Indices;
    std::int32_t row_first = 0;
    std::int32_t row_end = 0;
    coverage.Row(static_cast<std::int32_t>(row), owners.data(), sources.data(), row_first, row_end);
    const std::uint8_t* shown = converted;
    std::size_t good = columns;
    if (!as_written) {
      if (!user->NextRow(user_row)) return Refuse(work, name, Unreadable(user_file, user->Error()));
      // Pixels on no image must show what the conversion wrote there; the
      // resolver refuses any other.
      RowFormats(owners.data(), row_first, row_end, image_formats, columns, formats.data());
      good = resolver.Resolve(static_cast<std::int32_t>(row), user_row, converted, formats.data(), resolved.data());
      shown = resolved.data();
    }
    const std::size_t first = static_cast<std::size_t>(row_first);
    const std::size_t end = std::min(static_cast<std::size_t>(row_end), good);
    if (first < end && !take_images(row, shown, converted, first, end)) return false;
    if (good < columns) {
      // How the refusal is worded may depend on rows further down.
      for (std::size_t below = row + 1; below < static_cast<std::size_t>(height) && resolver.WantsMoreRows(); ++below) {
        if (!ours->NextRow(own_row) || !user->NextRow(user_row)) break;
        resolver.Look(user_row, own_row.Indices);
      }
      return Refuse(work, name, resolver.Refusal());
    }
  }
  return true;
}

// The stored bytes from `from` to `to` of the archive's copy.
std::vector<std::uint8_t> OriginalBytes(PackWork& work, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint8_t> bytes(to > from ? static_cast<std::size_t>(to - from) : 0);
  bytes.resize(work.original.Read(from, bytes.data(), bytes.size()));
  return bytes;
}

// An image whose pictures are all taken: when they change it, its pixels
// and its new bytes go to the scratch files, and nothing of it stays held.
bool StoreAnew(PackWork& work, std::uint32_t position) {
  std::vector<std::uint8_t>* pixels = work.edits.Changed(position);
  if (pixels == nullptr) {
    work.edits.Forget(position);
    return true;
  }
  const StoredImage& image = *work.images.at(position);
  StoredAnew stored;
  stored.Pixels = work.intended->Append(pixels->data(), pixels->size());
  work.edits.Forget(position);
  if (ErrorCode != 0) return Refuse(work, work.source.ArchiveName, "no room for the work in " + PrivateDirectoryParent() + ": " + Cause());
  ImageToEncode encode;
  encode.Format = image.Header.Format;
  encode.Width = image.Header.Width;
  encode.Height = image.Header.Height;
  const std::uint64_t pixel_count = static_cast<std::uint64_t>(encode.Width) * static_cast<std::uint64_t>(encode.Height);
  const std::uint32_t start = position + 8;
  // What lies between the layers of format 17, as stored.
  const std::uint64_t gap_end = std::min<std::uint64_t>(std::uint64_t{start} + (pixel_count + 7) / 8 * 8, image.DataEnd);
  encode.BetweenLayers = OriginalBytes(work, start + pixel_count, gap_end);
  bool read = true;
  encode.ReadRow = [&work, &stored, &encode, &read](std::int32_t y, std::uint8_t* row) {
    const std::size_t width = static_cast<std::size_t>(encode.Width);
    read = work.intended->Read(stored.Pixels + static_cast<std::uint64_t>(y) * width, row, width) == width && read;
  };
  stored.Replacement.Start = start;
  stored.Replacement.End = image.DataEnd;
  stored.Replacement.Stored = work.encoded->Size();
  bool kept = true;
  EncodeImagePixels(encode, [&work, &kept](const std::uint8_t* bytes, std::size_t count) {
    work.encoded->Append(bytes, count);
    kept = kept && ErrorCode == 0;
  });
  if (!read || !kept) {
    return Refuse(work, work.source.ArchiveName, "no room for the work in " + PrivateDirectoryParent() + ": " + Cause());
  }
  stored.Replacement.Length = work.encoded->Size() - stored.Replacement.Stored;
  work.anew.emplace(position, stored);
  return true;
}

bool SameHeader(const ImageHeaderRecord& a, const ImageHeaderRecord& b) {
  return a.Height == b.Height && a.OffsetY == b.OffsetY && a.OffsetX == b.OffsetX &&
         a.WidthCode == b.WidthCode && a.Format == b.Format;
}

bool SameBytesAt(ReadOnlyFile& a, std::uint64_t a_at, ReadOnlyFile& b, std::uint64_t b_at, std::uint64_t count) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<unsigned char> one(kPiece);
  std::vector<unsigned char> two(kPiece);
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, count - done));
    if (a.Read(a_at + done, one.data(), take) != take || b.Read(b_at + done, two.data(), take) != take) return false;
    if (std::memcmp(one.data(), two.data(), take) != 0) return false;
    done += take;
  }
  return true;
}

// The PixelFile (closed) holds exactly the pixels set aside at `at`.
bool DecodedAsIntended(PackWork& work, std::uint64_t at, std::uint64_t count) {
  constexpr std::int32_t kPiece = 64 * 1024;
  std::vector<unsigned char> decoded(kPiece);
  std::vector<unsigned char> intended(kPiece);
  // The archive being walked holds the input file.
  SlotOpenWorkFile(kOutputSlot, kF1Tmp, SlotMode::Read);
  CheckError();
  bool same = true;
  for (std::uint64_t done = 0; done < count && same;) {
    const std::int32_t take = static_cast<std::int32_t>(std::min<std::uint64_t>(kPiece, count - done));
    const std::int32_t got = SlotRead(kOutputSlot, decoded.data(), take);
    // Pixels the data did not reach are 255.
    std::memset(decoded.data() + got, 0xFF, static_cast<std::size_t>(take - got));
    ErrorCode = 0;
    same = work.intended->Read(at + done, intended.data(), static_cast<std::size_t>(take)) == static_cast<std::size_t>(take) &&
           std::memcmp(decoded.data(), intended.data(), static_cast<std::size_t>(take)) == 0;
    done += static_cast<std::uint64_t>(take);
  }
  SlotClose(kOutputSlot);
  CheckError();
  return same;
}

// Reads the new archive (named as the archive, in the current directory)
// back with the converter's own reader and decoders.
bool CheckReadBack(PackWork& work, ReadOnlyFile& archive) {
  const std::string& name = work.source.ArchiveName;
  ArchiveContents check;
  const std::string why = "the packed archive would not read back as intended: ";
  // Images stored anew are decoded; every other one must still hold its
  // bytes as stored, which decode as they did.
  std::vector<std::size_t> wrong;
  ContentsWalk walk;
  walk.Expected = &work.contents;
  walk.Known = [&work, &archive](std::size_t index, StoredImage& image) {
    if (index >= work.contents.Images.size()) return false;
    const StoredImage& was = work.contents.Images[index];
    if (work.anew.count(was.Position) != 0) return false;
    const std::uint64_t length = was.DataEnd - was.Position;
    if (image.Position > archive.Size() || archive.Size() - image.Position < length ||
        !SameBytesAt(archive, image.Position, work.original, was.Position, length)) {
      return false;
    }
    image.DataEnd = image.Position + static_cast<std::uint32_t>(length);
    return true;
  };
  walk.Decoded = [&work, &wrong](std::size_t index, const StoredImage& image) {
    if (index >= work.contents.Images.size()) return;
    const auto anew = work.anew.find(work.contents.Images[index].Position);
    const std::uint64_t count = static_cast<std::uint64_t>(image.Header.Width) *
                                static_cast<std::uint64_t>(std::max<std::int32_t>(image.Header.Height, 0));
    if (anew == work.anew.end() || !DecodedAsIntended(work, anew->second.Pixels, count)) wrong.push_back(index);
  };
  bool same_layout = false;
  try {
    // A check that cannot read the new archive names no archive of the
    // user's: its failure is this refusal, not an error report.
    const OwnFailureLines own_lines;
    same_layout = ReadArchiveContents(archive, check, walk);
  } catch (const RunEnding& failure) {
    if (!failure.GivesUpArchive()) throw;
    ReleaseArchive();
    ErrorCode = 0;
    return Refuse(work, name, why + "it cannot be read (error " + std::to_string(failure.Code) + ")");
  }
  ReleaseArchive();
  if (!same_layout) {
    return Refuse(work, name, why + "its layout would change (the palette test value at offset 30 or a set count)");
  }
  if (check.Images.size() != work.contents.Images.size()) return Refuse(work, name, why + "its images would change");
  if (check.PaletteBytes != work.contents.PaletteBytes) return Refuse(work, name, why + "its palette would change");
  for (std::size_t index = 0; index < check.Images.size(); ++index) {
    const StoredImage& was = work.contents.Images[index];
    const StoredImage& now = check.Images[index];
    const bool decoded_wrong = std::find(wrong.begin(), wrong.end(), index) != wrong.end();
    if (!SameHeader(was.Header, now.Header) || was.Decoded != now.Decoded || decoded_wrong) {
      return Refuse(work, name, why + ImageLabel(work, was.Position) + " would not give its pixels");
    }
  }
  return true;
}

// Writes the new archive under a unique temporary name beside where it
// goes; the run renames it into place once it is on the disk.
bool WriteBeside(PackWork& work, ReadOnlyFile& archive, PendingArchive& pending) {
  const std::string& name = work.source.ArchiveName;
  FsMakeDirectories(work.source.OutputDirectory);
  if (ErrorCode != 0) {
    return Refuse(work, name, "the directory " + work.source.OutputDirectoryNamed + " cannot be made: " + Cause());
  }
  pending.Directory = work.source.OutputDirectory;
  pending.Target = JoinDosPath(work.source.OutputDirectory, name);
  pending.Name = name;
  pending.Shown = work.source.ArchiveShown;
  // Named after the run's private directory, which no other run has.
  pending.Temporary = JoinDosPath(work.source.OutputDirectory, PackTemporaryName(name));
  NewFile beside;
  if (!beside.Create(pending.Temporary) || !beside.CopyFrom(archive, 0, archive.Size()) || !beside.Finish(false)) {
    return Refuse(work, name, "the new archive cannot be written in " + work.source.OutputDirectoryNamed + ": " + Cause());
  }
  return true;
}

bool Pack(PackWork& work, PackResult& result) {
  const std::string& name = work.source.ArchiveName;
  // The conversion reads the copy beside its work files: the archive is
  // then found at once at every open, and the user's directory is never
  // touched.
  const std::string copy = LowerAscii(name);
  Frontend.ArchiveName = copy;
  Frontend.UseFullPaths = 0;
  // The work directory the conversion makes in the private directory serves
  // every archive of the run, as it does a batch conversion's.
  work.seen = ConvertAndObserve();
  Frontend.ArchiveName = copy;
  // The conversion found where every image it decoded ends; only the
  // layout is read again.
  ContentsWalk walk;
  walk.Known = [&work](std::size_t, StoredImage& image) {
    const auto found = work.seen.DataEnds.find(image.Position);
    if (found == work.seen.DataEnds.end()) return false;
    image.DataEnd = found->second;
    return true;
  };
  ReadArchiveContents(work.original, work.contents, walk);
  work.seen.DataEnds.clear();
  for (const StoredImage& image : work.contents.Images) work.images.emplace(image.Position, &image);

  // Each picture is set against what the conversion wrote, one at a time;
  // each image is stored anew once the last picture that shows it is taken.
  work.intended = PackScratchFile(0);
  work.encoded = work.intended != nullptr ? PackScratchFile(1) : nullptr;
  if (work.encoded == nullptr) {
    return Refuse(work, name, "no room for the work in " + PrivateDirectoryParent() + ": " + Cause());
  }
  work.edits.Plan(work.seen.Pictures);
  for (std::size_t i = 0; i < work.seen.Pictures.size(); ++i) {
    if (!TakePicture(work, work.seen.Pictures[i])) return false;
    for (const std::uint32_t position : work.edits.LastShownOn(i)) {
      if (!StoreAnew(work, position)) return false;
    }
  }
  std::vector<ImageReplacement> replacements;
  for (const auto& [position, stored] : work.anew) replacements.push_back(stored.Replacement);

  // An archive with nothing stored anew is the original, byte for byte.
  ReadOnlyFile packed;
  ReadOnlyFile* archive = &work.original;
  if (!replacements.empty()) {
    // The new archive takes the copy's name, for the converter's reader to
    // find; the copy is still read through its open file.
    FsDelete(copy);
    NewFile rebuilt;
    std::string why;
    if (!rebuilt.Create(copy)) return Refuse(work, name, "the new archive cannot be written for its check: " + Cause());
    if (!RebuildArchive(work.original, work.contents, replacements, *work.encoded, rebuilt, why)) return Refuse(work, name, why);
    if (!rebuilt.Finish(false) || !packed.Open(copy)) {
      return Refuse(work, name, "the new archive cannot be written for its check: " + Cause());
    }
    if (!CheckReadBack(work, packed)) return false;
    archive = &packed;
  }
  PendingArchive pending;
  if (!WriteBeside(work, *archive, pending)) return false;

  const std::size_t kept = work.images.size() - work.anew.size();
  result.Summary = name + ": " + std::to_string(kept) + " image" + (kept == 1 ? "" : "s") + " kept, " +
                   std::to_string(work.anew.size()) + " re-encoded";
  if (work.missing > 0) {
    result.Summary += ", " + std::to_string(work.missing) + " picture" + (work.missing == 1 ? "" : "s") +
                      " missing (their images kept)";
  }
  result.Summary += " -> " + work.source.OutputShown;
  pending.Summary = result.Summary;
  AddPendingArchive(pending);
  return true;
}

// The archive's copy in the private directory, for the conversion and the
// packer to read: an archive is never read whole, and nothing that is no
// regular file is opened for reading (a named pipe would wait forever).
bool CopyArchive(PackWork& work, const std::string& from) {
  const std::string& name = work.source.ArchiveName;
  ReadOnlyFile source;
  if (!source.Open(from)) {
    return Refuse(work, name, source.NotRegular() ? "not a regular file" : "cannot be read: " + Cause());
  }
  // By its bare name in the private directory, the current one: a path
  // would have the directory, which changes at every archive, looked up.
  const std::string copy = LowerAscii(name);
  NewFile made;
  if (!made.Create(copy) || !made.CopyFrom(source, 0, source.Size()) || !made.Finish(false)) {
    const bool reading = ErrorCode == kErrEndOfFile;
    return Refuse(work, name, reading ? "cannot be read: " + Cause()
                                      : "no copy for the work could be made in " + PrivateDirectoryParent() + ": " + Cause());
  }
  return work.original.Open(copy) || Refuse(work, name, "its copy cannot be read back: " + Cause());
}

}  // namespace

PackResult PackArchive(const PackSource& source, const PackOptions& options) {
  PackResult result;
  const std::string original_path = JoinDosPath(source.ArchiveDirectory, source.ArchiveName);
  const std::string target_path = JoinDosPath(source.OutputDirectory, source.ArchiveName);
  if (SameHostFile(original_path, target_path)) {
    result.Refusal = source.ArchiveName + ": the output directory would put the new archive over the original";
    return result;
  }
  PackWork work(source, options);
  // The way back as the host spells it, entered at once.
  std::string back;
  if (!HostWorkingDirectory(back)) back = FullCurrentDirectory(0);
  const std::string private_directory = PackPrivateDirectory();
  if (private_directory.empty()) {
    result.Refusal = source.ArchiveName + ": no private directory for the work could be made in " +
                     PrivateDirectoryParent() + ": " + Cause();
    return result;
  }
  FsChangeDirectory(private_directory);
  if (ErrorCode != 0) {
    Refuse(work, source.ArchiveName, "no private directory for the work could be entered: " + Cause());
  } else if (CopyArchive(work, original_path)) {
    // A failure of the archive's conversion (its error report, its line on
    // standard error naming the archive) refuses this archive alone.
    RunReport.ArchiveShown = source.ArchiveName;
    try {
      result.Written = Pack(work, result);
      if (!result.Written) result.Refusal = work.refusal;
    } catch (const RunEnding& failure) {
      if (!failure.GivesUpArchive()) throw;
      ErrorCode = 0;
    }
    RunReport.ArchiveShown.clear();
  }
  if (!result.Written && result.Refusal.empty()) result.Refusal = work.refusal;
  work.original.Close();
  EmptyPrivateDirectory();
  FsChangeDirectory(back);
  return result;
}

#include "pack/pack_archive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "extract/archive_layout.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/whole_files.h"
#include "pack/archive_contents.h"
#include "pack/archive_rebuild.h"
#include "pack/image_encoders.h"
#include "pack/picture_bytes.h"
#include "pack/picture_reader.h"
#include "pack/pixel_resolution.h"
#include "pack/pack_session.h"
#include "pack/picture_coverage.h"
#include "pack/reference_pictures.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {


// The pixels the pictures ask of one image: -1 where no picture shows it.
struct ImageDemand {
  std::vector<std::int16_t> Values;
  std::string Picture;  // the first picture that shows it
};

struct PackWork {
  const PackSource& source;
  const PackOptions& options;
  std::string original;  // the archive's bytes
  ArchiveContents contents;
  ObservedConversion seen;
  std::unordered_map<std::uint32_t, const StoredImage*> images;  // by position, first entry
  std::map<std::uint32_t, ImageDemand> demands;
  std::int32_t missing = 0;
  std::string refusal;
};

std::string ImageLabel(const PackWork& work, std::uint32_t position) {
  const StoredImage& image = *work.images.at(position);
  std::string label = "image " + std::to_string(image.Entry);
  if (work.contents.Layout.MultiSet != 0) label += " of set " + std::to_string(image.Set);
  return label;
}

bool Refuse(PackWork& work, const std::string& what, const std::string& why) {
  work.refusal = what + ": " + why;
  return false;
}

std::string PictureName(const PackWork& work, const ReferencePicture& picture) {
  if (work.options.Format != PictureFormat::Png) return picture.Name;
  return picture.Name.substr(0, picture.Name.size() - 4) + ".png";
}

// Why a picture's reader gave up, as the refusal says it.
std::string Unreadable(const PictureBytes& bytes, const std::string& why) {
  if (bytes.Failed() != 0) return "cannot be read (error " + std::to_string(bytes.Failed()) + ")";
  return "cannot be read: " + why;
}

// The storage format of the image each pixel of a row shows, 0 where none
// lies.
void RowFormats(const PictureCoverage& coverage, std::size_t row, const std::vector<std::uint8_t>& image_formats,
                std::uint8_t* formats) {
  const std::size_t width = static_cast<std::size_t>(coverage.Width);
  std::memset(formats, 0, width);
  const std::int32_t* owners = coverage.Owner.get() + row * width;
  for (std::int32_t x = coverage.RowFirst[row]; x < coverage.RowEnd[row]; ++x) {
    const std::int32_t owner = owners[x];
    if (owner >= 0) formats[x] = image_formats[static_cast<std::size_t>(owner)];
  }
}

// Takes what one picture shows of each visible image pixel, a row of the
// user's picture and of the conversion's at a time.
bool TakePicture(PackWork& work, const ReferencePicture& reference, const std::string& private_directory) {
  const std::string name = PictureName(work, reference);
  // Read by its bare name in the picture directory, the current one now.
  BytesOfFile user_file;
  if (!user_file.Open(name)) {
    if (ErrorCode == kErrFileNotFound) {
      ++work.missing;
      return true;
    }
    return Refuse(work, name, "cannot be read (error " + std::to_string(ErrorCode) + ")");
  }
  const std::string own_failure = "the conversion's own picture cannot be read back";
  BytesOfFile own_file;
  if (!own_file.Open(JoinDosPath(private_directory, reference.Name))) return Refuse(work, name, own_failure);
  std::string why;
  const std::unique_ptr<PictureReader> ours = OpenPcxPicture(own_file, why);
  if (ours == nullptr || !ours->Header().Indexed || ours->Header().Palette.size() != 4 * 256) {
    return Refuse(work, name, own_failure);
  }
  ours->TakeIndicesOnly();
  const std::int32_t width = ours->Header().Width;
  const std::int32_t height = ours->Header().Height;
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

  const PictureCoverage coverage = CoverPicture(reference);
  if (coverage.Width != width || coverage.Height != height) {
    return Refuse(work, name, "the conversion's geometry does not match its own picture");
  }
  std::vector<ImageDemand*> demands(reference.Images.size(), nullptr);
  std::vector<std::uint8_t> image_formats(reference.Images.size(), 0);
  for (std::size_t index = 0; index < reference.Images.size(); ++index) {
    const PlacedImage& placed = reference.Images[index];
    ImageDemand& demand = work.demands[placed.ImagePosition];
    if (demand.Values.empty()) {
      demand.Values.assign(static_cast<std::size_t>(placed.Width) * static_cast<std::size_t>(placed.Height), -1);
      demand.Picture = name;
    }
    demands[index] = &demand;
    image_formats[index] = work.images.at(placed.ImagePosition)->Header.Format;
  }
  std::uint8_t palette[768];
  for (int entry = 0; entry < 256; ++entry) std::memcpy(palette + 3 * entry, &ours->Header().Palette[4 * entry], 3);
  const PictureHeader none;
  PixelResolver resolver(palette, reference.Transparent, work.options.IgnorePalette,
                         user != nullptr ? user->Header() : none);
  const std::size_t columns = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> resolved(columns);
  std::vector<std::uint8_t> formats(columns);
  const std::int32_t* const owners = coverage.Owner.get();
  const std::uint32_t* const sources = coverage.Source.get();

  // The images' pixels of a row, [begin, stop) of its cells, as demands: a
  // run of one image's pixels at a time. A run that disagrees with what
  // another picture showed is gone through again pixel by pixel to name
  // the first.
  const auto take_images = [&](std::size_t row, const std::uint8_t* shown, std::size_t begin, std::size_t stop) {
    const std::size_t base = row * columns;
    std::size_t cell = base + begin;
    while (cell < base + stop) {
      const std::int32_t owner = owners[cell];
      std::size_t end = cell + 1;
      if (owner < 0) {
        cell = end;
        continue;
      }
      const std::uint32_t first = sources[cell];
      while (end < base + stop && owners[end] == owner && sources[end] == first + (end - cell)) ++end;
      ImageDemand& demand = *demands[static_cast<std::size_t>(owner)];
      std::int16_t* const wanted = demand.Values.data() + first;
      const std::uint8_t* const values = shown + (cell - base);
      const std::size_t length = end - cell;
      bool clash = false;
      for (std::size_t k = 0; k < length; ++k) clash |= wanted[k] >= 0 && wanted[k] != values[k];
      if (clash) {
        std::size_t k = 0;
        while (wanted[k] < 0 || wanted[k] == values[k]) ++k;
        const std::uint32_t position = reference.Images[static_cast<std::size_t>(owner)].ImagePosition;
        return Refuse(work, name,
                      ImageLabel(work, position) + " shows differently here and on " + demand.Picture + " (pixel " +
                          std::to_string(cell + k - base) + ", " + std::to_string(row) +
                          "): paint it alike on both pictures");
      }
      for (std::size_t k = 0; k < length; ++k) wanted[k] = values[k];
      cell = end;
    }
    return true;
  };

  PictureRow own_row;
  PictureRow user_row;
  for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
    if (!ours->NextRow(own_row)) return Refuse(work, name, own_failure);
    const std::uint8_t* shown = own_row.Indices;
    std::size_t good = columns;
    if (!as_written) {
      if (!user->NextRow(user_row)) return Refuse(work, name, Unreadable(user_file, user->Error()));
      RowFormats(coverage, row, image_formats, formats.data());
      good = resolver.Resolve(static_cast<std::int32_t>(row), user_row, own_row.Indices, formats.data(),
                              resolved.data());
      shown = resolved.data();
    }
    const std::size_t first = static_cast<std::size_t>(coverage.RowFirst[row]);
    const std::size_t end = std::min(static_cast<std::size_t>(coverage.RowEnd[row]), good);
    if (first < end && !take_images(row, shown, first, end)) return false;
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

// The pixels each image is to hold: its own, with what the pictures show.
std::map<std::uint32_t, std::vector<std::uint8_t>> IntendedPixels(const PackWork& work) {
  std::map<std::uint32_t, std::vector<std::uint8_t>> changed;
  for (const auto& [position, demand] : work.demands) {
    const StoredImage& image = *work.images.at(position);
    std::vector<std::uint8_t> pixels = image.Pixels;
    for (std::size_t at = 0; at < pixels.size() && at < demand.Values.size(); ++at) {
      if (demand.Values[at] >= 0) pixels[at] = static_cast<std::uint8_t>(demand.Values[at]);
    }
    if (pixels != image.Pixels) changed.emplace(position, std::move(pixels));
  }
  return changed;
}

bool SameHeader(const ImageHeaderRecord& a, const ImageHeaderRecord& b) {
  return a.Height == b.Height && a.OffsetY == b.OffsetY && a.OffsetX == b.OffsetX &&
         a.WidthCode == b.WidthCode && a.Format == b.Format;
}

// Reads the new archive back with the converter's own reader and decoders.
bool CheckReadBack(PackWork& work, const std::string& archive,
                   const std::map<std::uint32_t, std::vector<std::uint8_t>>& changed) {
  const std::string& name = work.source.ArchiveName;
  const std::string check_name = LowerAscii(name);
  FsDelete(check_name);
  WriteNewHostFile(check_name, archive, false);
  if (ErrorCode != 0) return Refuse(work, name, "the new archive cannot be written for its check");
  Frontend.ArchiveName = check_name;
  ArchiveContents check;
  const std::string why = "the packed archive would not read back as intended: ";
  // Images stored anew are decoded; every other one must still hold its
  // bytes as stored, which decode as they did.
  ContentsWalk walk;
  walk.Expected = &work.contents;
  walk.Known = [&work, &archive, &changed](std::size_t index, StoredImage& image) {
    if (index >= work.contents.Images.size()) return false;
    const StoredImage& was = work.contents.Images[index];
    if (changed.count(was.Position) != 0) return false;
    const std::size_t length = was.DataEnd - was.Position;
    if (image.Position > archive.size() || archive.size() - image.Position < length ||
        archive.compare(image.Position, length, work.original, was.Position, length) != 0) {
      return false;
    }
    image.DataEnd = image.Position + static_cast<std::uint32_t>(length);
    image.Pixels = was.Pixels;
    return true;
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
  FsDelete(check_name);
  if (check.Images.size() != work.contents.Images.size()) return Refuse(work, name, why + "its images would change");
  if (check.PaletteBytes != work.contents.PaletteBytes) return Refuse(work, name, why + "its palette would change");
  for (std::size_t index = 0; index < check.Images.size(); ++index) {
    const StoredImage& was = work.contents.Images[index];
    const StoredImage& now = check.Images[index];
    const auto edit = changed.find(was.Position);
    const std::vector<std::uint8_t>& wanted = edit != changed.end() ? edit->second : was.Pixels;
    if (!SameHeader(was.Header, now.Header) || was.Decoded != now.Decoded || now.Pixels != wanted) {
      return Refuse(work, name, why + ImageLabel(work, was.Position) + " would not give its pixels");
    }
  }
  return true;
}

// Writes the new archive under a temporary name beside where it goes; the
// run renames it into place once it is on the disk.
bool WriteBeside(PackWork& work, const std::string& archive, PendingArchive& pending) {
  const std::string& name = work.source.ArchiveName;
  FsMakeDirectories(work.source.OutputDirectory);
  if (ErrorCode != 0) return Refuse(work, name, "the directory " + work.source.OutputDirectoryNamed + " cannot be made");
  pending.Directory = work.source.OutputDirectory;
  pending.Target = JoinDosPath(work.source.OutputDirectory, name);
  pending.Temporary = JoinDosPath(work.source.OutputDirectory, "." + name + ".packing");
  pending.Name = name;
  FsDelete(pending.Temporary);
  WriteNewHostFile(pending.Temporary, archive, false);
  if (ErrorCode != 0) {
    return Refuse(work, name, "the new archive cannot be written (error " + std::to_string(ErrorCode) + ")");
  }
  return true;
}

bool Pack(PackWork& work, PackResult& result) {
  const std::string& name = work.source.ArchiveName;
  // The conversion reads a copy beside its work files: the archive is then
  // found at once at every open, and the user's directory is never touched.
  const std::string copy = LowerAscii(name);
  WriteNewHostFile(copy, work.original, false);
  if (ErrorCode != 0) return Refuse(work, name, "no copy for the work could be made");
  Frontend.ArchiveName = copy;
  Frontend.UseFullPaths = 0;
  // The work directory the conversion makes in the private directory serves
  // every archive of the run, as it does a batch conversion's.
  work.seen = ConvertAndObserve();
  Frontend.ArchiveName = copy;
  // The conversion decoded every image the walk meets; only its layout is read again.
  ContentsWalk walk;
  walk.Known = [&work](std::size_t, StoredImage& image) {
    const auto found = work.seen.Decoded.find(image.Position);
    if (found == work.seen.Decoded.end()) return false;
    image.DataEnd = found->second.DataEnd;
    image.Pixels = found->second.Pixels;
    return true;
  };
  ReadArchiveContents(work.original, work.contents, walk);
  work.seen.Decoded.clear();
  for (const StoredImage& image : work.contents.Images) work.images.emplace(image.Position, &image);

  // What the user has beside what the conversion wrote, each read where it lies.
  const std::string private_directory = PackPrivateDirectory();
  FsChangeDirectory(work.source.PictureDirectory);
  if (ErrorCode != 0) return Refuse(work, name, "the directory " + work.source.PictureDirectoryNamed + " cannot be entered");
  bool taken = true;
  for (std::size_t i = 0; i < work.seen.Pictures.size() && taken; ++i) {
    taken = TakePicture(work, work.seen.Pictures[i], private_directory);
  }
  FsChangeDirectory(private_directory);
  CheckError();
  if (!taken) return false;
  const std::map<std::uint32_t, std::vector<std::uint8_t>> changed = IntendedPixels(work);
  std::vector<ImageReplacement> replacements;
  for (const auto& [position, pixels] : changed) {
    const StoredImage& image = *work.images.at(position);
    ImageReplacement replacement;
    replacement.Start = position + 8;
    replacement.End = image.DataEnd;
    const std::vector<std::uint8_t> stored(work.original.begin() + replacement.Start,
                                           work.original.begin() + replacement.End);
    replacement.Bytes =
        EncodeImagePixels(image.Header.Format, pixels, image.Header.Width, image.Header.Height, stored);
    replacements.push_back(std::move(replacement));
  }
  std::string archive;
  std::string why;
  if (!RebuildArchive(work.original, work.contents, replacements, archive, why)) return Refuse(work, name, why);
  // An archive with nothing stored anew is the original, byte for byte.
  if (!replacements.empty() && !CheckReadBack(work, archive, changed)) return false;
  PendingArchive pending;
  if (!WriteBeside(work, archive, pending)) return false;

  const std::size_t kept = work.images.size() - changed.size();
  result.Summary = name + ": " + std::to_string(kept) + " image" + (kept == 1 ? "" : "s") + " kept, " +
                   std::to_string(changed.size()) + " re-encoded";
  if (work.missing > 0) {
    result.Summary += ", " + std::to_string(work.missing) + " picture" + (work.missing == 1 ? "" : "s") +
                      " missing (their images kept)";
  }
  result.Summary += " -> " + work.source.OutputShown;
  pending.Summary = result.Summary;
  AddPendingArchive(pending);
  return true;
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
  PackWork work{source, options, {}, {}, {}, {}, {}, 0, {}};
  ReadWholeHostFile(original_path, work.original);
  if (ErrorCode != 0) {
    result.Refusal = source.ArchiveName + ": cannot be read (error " + std::to_string(ErrorCode) + ")";
    return result;
  }
  // The way back as the host spells it, entered at once.
  std::string back;
  if (!HostWorkingDirectory(back)) back = FullCurrentDirectory(0);
  const std::string private_directory = PackPrivateDirectory();
  if (private_directory.empty()) {
    result.Refusal = source.ArchiveName + ": no private directory for the work could be made";
    return result;
  }
  FsChangeDirectory(private_directory);
  if (ErrorCode == 0) {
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
  } else {
    Refuse(work, source.ArchiveName, "no private directory for the work could be entered");
    result.Refusal = work.refusal;
  }
  EmptyPrivateDirectory(private_directory);
  FsChangeDirectory(back);
  return result;
}

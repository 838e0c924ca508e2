/*
 * Splices new pixel data into an archive so that stored offsets still reach what they reached
 * before. RebuildArchive sorts the replacements, has SomethingInTheWay refuse layouts that cannot
 * be spliced, and works out the new offset values before anything is written. Output then
 * alternates between stretches of the original, patched by CopyPatched, and new bytes from the
 * scratch file. A refusal over the layout leaves out untouched; a failed read or write can leave
 * it partly written.
 */
#include "pack/archive_rebuild.h"

#include <algorithm>
#include <map>

#include "files/error_code.h"
#include "files/file_pieces.h"
#include "shell/failure_words.h"

namespace {

constexpr std::uint64_t kPiece = 256 * 1024;

// Ranges are half-open here and in Overlap, so neighbours that merely touch do not collide.
bool Inside(std::uint32_t start, std::uint32_t end, std::uint32_t at) { return at >= start && at < end; }
bool Overlap(std::uint32_t a_start, std::uint32_t a_end, std::uint32_t b_start, std::uint32_t b_end) {
  return a_start < b_end && b_start < a_end;
}

std::string Position(std::uint32_t at) { return "offset " + std::to_string(at); }

// What the new bytes would change besides the image itself.
bool SomethingInTheWay(const ArchiveContents& contents, const std::vector<ImageReplacement>& replacements,
                       std::string& why) {
  for (const ImageReplacement& r : replacements) {
    for (const StoredImage& image : contents.Images) {
      // Pixel data begins 8 bytes after the header, so this entry is the replaced image itself or
      // another entry naming the same header: Position 500 goes with Start 508.
      if (image.Position + 8 == r.Start) continue;
      if (Overlap(image.Position, image.DataEnd, r.Start, r.End)) {
        why = "the image at " + Position(r.Start - 8) + " shares bytes with the image at " +
              Position(image.Position) + ", so an edit to one would change the other";
        return true;
      }
    }
    for (const StoredOffset& offset : contents.Offsets) {
      const std::uint32_t target = offset.Base + offset.Value;
      // A target equal to r.Start is refused too; one at the image's header or at r.End passes, as
      // both keep a definite place after the splice.
      if (Overlap(offset.Position, offset.Position + 4, r.Start, r.End) || Inside(r.Start, r.End, target)) {
        why = "the stored offset at " + Position(offset.Position) + " lies in or points into the image at " +
              Position(r.Start - 8);
        return true;
      }
    }
    for (const StoredSpan& span : contents.Fixed) {
      if (Overlap(span.Start, span.End, r.Start, r.End)) {
        why = "the archive's records at " + Position(span.Start) + " lie inside the image at " +
              Position(r.Start - 8);
        return true;
      }
    }
  }
  return false;
}

// Copies the original's bytes from..to, each moved offset in them written
// with its new value.
bool CopyPatched(ReadOnlyFile& original, std::uint64_t from, std::uint64_t to,
                 const std::map<std::uint32_t, std::uint32_t>& moved, NewFile& out) {
  if (to <= from) return true;
  std::vector<unsigned char> piece(static_cast<std::size_t>(std::min(kPiece, to - from)));
  for (std::uint64_t at = from; at < to;) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - at));
    if (original.Read(at, piece.data(), take) != take) return false;
    // The offsets whose bytes fall in this piece.
    for (auto value = moved.lower_bound(at >= 3 ? static_cast<std::uint32_t>(at - 3) : 0);
         value != moved.end() && value->first < at + take; ++value) {
      // An offset can straddle two pieces, so its bytes are placed one by one, lowest first. The
      // search starts 3 bytes before the piece to catch an offset whose last byte falls in it.
      for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint64_t byte = std::uint64_t{value->first} + k;
        if (byte >= at && byte < at + take) piece[byte - at] = static_cast<unsigned char>((value->second >> (8 * k)) & 0xFF);
      }
    }
    if (!out.Write(piece.data(), take)) return false;
    at += take;
  }
  return true;
}

}  // namespace

bool RebuildArchive(ReadOnlyFile& original, const ArchiveContents& contents,
                    std::vector<ImageReplacement> replacements, ReadOnlyFile& stored, NewFile& out,
                    std::string& why) {
  // The copy below runs forward through the original once, so the replacements must come in rising
  // order.
  std::sort(replacements.begin(), replacements.end(),
            [](const ImageReplacement& a, const ImageReplacement& b) { return a.Start < b.Start; });
  if (SomethingInTheWay(contents, replacements, why)) return false;

  // Where a byte of the original lands: moved by every replacement that ends at or before it.
  const auto shift = [&replacements](std::uint32_t at) {
    std::int64_t moved = 0;
    for (const ImageReplacement& r : replacements) {
      if (r.End <= at) moved += static_cast<std::int64_t>(r.Length) - (r.End - r.Start);
    }
    return moved;
  };
  std::map<std::uint32_t, std::uint32_t> moved_values;
  for (const StoredOffset& offset : contents.Offsets) {
    const std::uint32_t target = offset.Base + offset.Value;
    // Only a change in length between base and target alters the value. With Base 100, Value 900
    // and bytes 508 to 600 replaced by 72 new ones, target 1000 shifts by -20 and the base by 0,
    // giving 880; were the base past 600 as well, the value would stay 900.
    const std::uint32_t moved = static_cast<std::uint32_t>(offset.Value + shift(target) - shift(offset.Base));
    const auto [place, fresh] = moved_values.emplace(offset.Position, moved);
    // An offset may be listed more than once, as long as each listing gives the same new value.
    if (!fresh && place->second != moved) {
      why = "the stored offset at " + Position(offset.Position) + " counts from two different places";
      return false;
    }
  }

  std::uint64_t at = 0;
  bool written = true;
  for (const ImageReplacement& r : replacements) {
    // After a failure the later steps are skipped, so ErrorCode still describes the step that
    // failed.
    written = written && CopyPatched(original, at, r.Start, moved_values, out) && out.CopyFrom(stored, r.Stored, r.Length);
    at = r.End;
  }
  written = written && CopyPatched(original, at, original.Size(), moved_values, out);
  if (!written) why = "the new archive cannot be written: " + FailureWords(ErrorCode);
  return written;
}

/*
 * Splices new pixel bytes into a copy of an archive and corrects the stored offsets to fit. It
 * first refuses edits that would touch other images, offsets or fixed records, then copies the
 * original around the replacements, and last works out the offsets from the original bytes and
 * writes them at their new places. A refusal can still come after archive has been filled, so its
 * content counts only when the result is true.
 */
#include "pack/archive_rebuild.h"

#include <algorithm>
#include <map>

namespace {

// All 4 bytes from at on must exist, as the range is not tested here.
std::uint32_t DwordIn(const std::string& bytes, std::uint32_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::uint32_t>(i)]);
  return value;
}

void PutDword(std::string& bytes, std::uint32_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::uint32_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Ends are exclusive here and in Overlap: 10 to 20 and 20 to 30 do not overlap.
bool Inside(std::uint32_t start, std::uint32_t end, std::uint32_t at) { return at >= start && at < end; }
bool Overlap(std::uint32_t a_start, std::uint32_t a_end, std::uint32_t b_start, std::uint32_t b_end) {
  return a_start < b_end && b_start < a_end;
}

std::string Position(std::uint32_t at) { return "offset " + std::to_string(at); }

}  // namespace

bool RebuildArchive(const std::string& original, const ArchiveContents& contents,
                    std::vector<ImageReplacement> replacements, std::string& archive, std::string& why) {
  // The copy loop only moves forward and needs rising starts; the list came by value, so the
  // caller's order is untouched.
  std::sort(replacements.begin(), replacements.end(),
            [](const ImageReplacement& a, const ImageReplacement& b) { return a.Start < b.Start; });
  // What the new bytes would change besides the image itself.
  for (const ImageReplacement& r : replacements) {
    for (const StoredImage& image : contents.Images) {
      // Skips the replaced image itself and further entries at its position, which change together
      // with it.
      if (image.Position + 8 == r.Start) continue;
      if (Overlap(image.Position, image.DataEnd, r.Start, r.End)) {
        why = "the image at " + Position(r.Start - 8) + " shares bytes with the image at " +
              Position(image.Position) + ", so an edit to one would change the other";
        return false;
      }
    }
    for (const StoredOffset& offset : contents.Offsets) {
      const std::uint32_t target = offset.Base + DwordIn(original, offset.Position);
      // An offset to the image's header, 8 bytes before Start, is allowed; one to Start itself is
      // not.
      if (Overlap(offset.Position, offset.Position + 4, r.Start, r.End) || Inside(r.Start, r.End, target)) {
        why = "the stored offset at " + Position(offset.Position) + " lies in or points into the image at " +
              Position(r.Start - 8);
        return false;
      }
    }
    for (const StoredSpan& span : contents.Fixed) {
      if (Overlap(span.Start, span.End, r.Start, r.End)) {
        why = "the archive's records at " + Position(span.Start) + " lie inside the image at " +
              Position(r.Start - 8);
        return false;
      }
    }
  }

  // Where a byte of the original lands: moved by every replacement that ends at or before it.
  const auto shift = [&replacements](std::uint32_t at) {
    std::int64_t moved = 0;
    for (const ImageReplacement& r : replacements) {
      // If bytes 100 to 150 become 40 bytes, the byte at 150 moves by -10 and one at 100 or before
      // stays.
      if (r.End <= at) moved += static_cast<std::int64_t>(r.Bytes.size()) - (r.End - r.Start);
    }
    return moved;
  };

  archive.clear();
  archive.reserve(original.size());
  std::uint32_t at = 0;
  for (const ImageReplacement& r : replacements) {
    archive.append(original, at, r.Start - at);
    archive.append(reinterpret_cast<const char*>(r.Bytes.data()), r.Bytes.size());
    at = r.End;
  }
  archive.append(original, at, std::string::npos);

  std::map<std::uint32_t, std::uint32_t> moved_values;
  for (const StoredOffset& offset : contents.Offsets) {
    const std::uint32_t value = DwordIn(original, offset.Position);
    const std::uint32_t target = offset.Base + value;
    // Only a change between base and target alters the value: with base 1000 and value 500, a loss
    // of 10 bytes in between gives 490, while a loss before the base moves both ends and leaves
    // 500.
    const std::uint32_t moved =
        static_cast<std::uint32_t>(value + shift(target) - shift(offset.Base));
    // One place may be listed more than once, as long as the listings call for the same new value.
    const auto [place, fresh] = moved_values.emplace(offset.Position, moved);
    if (!fresh && place->second != moved) {
      why = "the stored offset at " + Position(offset.Position) + " counts from two different places";
      return false;
    }
  }
  for (const auto& [position, value] : moved_values) {
    // The offset's own four bytes may have moved, so they are written at their shifted place.
    PutDword(archive, static_cast<std::uint32_t>(position + shift(position)), value);
  }
  return true;
}

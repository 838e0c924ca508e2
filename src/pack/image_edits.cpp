/*
 * Gathers the edits to each image across the pictures that show it, keyed by the position of its
 * header. Plan must run first, since it creates the entries Take looks up. Take then receives runs
 * of pixels in picture order, and after an image's last picture the caller fetches the result with
 * Changed before calling Forget.
 */
#include "pack/image_edits.h"

#include <cstring>

#include "pack/archive_contents.h"

void ImageEdits::Plan(const std::vector<ReferencePicture>& pictures) {
  edits_.clear();
  last_shown_.assign(pictures.size(), {});
  std::unordered_map<std::uint32_t, std::size_t> last;
  for (std::size_t index = 0; index < pictures.size(); ++index) {
    for (const PlacedImage& placed : pictures[index].Images) {
      Edit& edit = edits_[placed.ImagePosition];
      // Places are counted, not pictures, so an image placed twice on one picture is also checked
      // for clashes.
      ++edit.placements;
      edit.pixel_count = static_cast<std::size_t>(placed.Width) * static_cast<std::size_t>(placed.Height);
      // Later pictures overwrite earlier ones, which leaves the last index.
      last[placed.ImagePosition] = index;
    }
  }
  for (const auto& [position, index] : last) last_shown_[index].push_back(position);
}

bool ImageEdits::Take(std::uint32_t position, std::uint32_t first, const std::uint8_t* shown,
                      const std::uint8_t* converted, std::size_t count, const std::string& picture,
                      std::size_t& clash_at, std::string& clash_picture) {
  Edit& edit = edits_.at(position);
  if (edit.first_picture.empty()) edit.first_picture = picture;
  const bool shown_more_than_once = edit.placements > 1;
  if (shown_more_than_once && edit.seen.empty()) edit.seen.assign(edit.pixel_count, false);
  // No pixels held means that every run so far matched the conversion, so decoding the stored
  // image later restores what those runs showed.
  if (edit.pixels.empty()) {
    if (std::memcmp(shown, converted, count) == 0) {
      // As converted, so as stored: what this picture shows is only noted.
      if (shown_more_than_once) {
        for (std::size_t k = 0; k < count; ++k) edit.seen[first + k] = true;
      }
      return true;
    }
    // Every pixel shown so far showed what the conversion decoded.
    DecodeStoredImage(position, edit.pixels);
    edit.pixels.resize(edit.pixel_count, 0xFF);
  }
  std::uint8_t* const pixels = edit.pixels.data() + first;
  for (std::size_t k = 0; k < count; ++k) {
    if (shown_more_than_once) {
      // A pixel converted as 5 and left so on one picture clashes when a later one shows 7; a
      // pixel not yet seen takes the 7.
      if (edit.seen[first + k] && pixels[k] != shown[k]) {
        clash_at = k;
        clash_picture = edit.first_picture;
        return false;
      }
      edit.seen[first + k] = true;
    }
    // Compared before the overwrite, and never reset, so one differing pixel marks the whole image
    // as changed.
    edit.changed |= pixels[k] != shown[k];
    pixels[k] = shown[k];
  }
  return true;
}

const std::vector<std::uint32_t>& ImageEdits::LastShownOn(std::size_t picture) const { return last_shown_.at(picture); }

std::vector<std::uint8_t>* ImageEdits::Changed(std::uint32_t position) {
  const auto found = edits_.find(position);
  return found != edits_.end() && found->second.changed ? &found->second.pixels : nullptr;
}

void ImageEdits::Forget(std::uint32_t position) {
  const auto found = edits_.find(position);
  if (found == edits_.end()) return;
  // Swapping with an empty vector gives up the storage, which clear() would keep.
  std::vector<std::uint8_t>().swap(found->second.pixels);
  std::vector<bool>().swap(found->second.seen);
}

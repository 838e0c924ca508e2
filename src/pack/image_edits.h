#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/reference_pictures.h"

// What the pictures ask of the images they show, one image at a time: an
// image's pixels are held only from the first picture that changes one of
// them (they are then decoded again from the archive) to the last picture
// that shows it, and let go once it is stored anew. An image shown more
// than once keeps, from the first picture on, which of its pixels a
// picture has shown, so pictures that disagree are found.
class ImageEdits {
 public:
  // Learns from the conversion which pictures show each image.
  void Plan(const std::vector<ReferencePicture>& pictures);

  // Picture `picture` shows the image at position with its pixels first to
  // first + count - 1 as `shown`, where the conversion wrote `converted`.
  // False when a pixel differs from what an earlier picture (or an earlier
  // place on this one) showed of it: clash_at is its index in the run and
  // clash_picture the picture that first showed the image.
  bool Take(std::uint32_t position, std::uint32_t first, const std::uint8_t* shown, const std::uint8_t* converted,
            std::size_t count, const std::string& picture, std::size_t& clash_at, std::string& clash_picture);

  // The images that picture index `picture` is the last to show.
  const std::vector<std::uint32_t>& LastShownOn(std::size_t picture) const;
  // The image's pixels as the pictures ask them, when they change any; else
  // nullptr.
  std::vector<std::uint8_t>* Changed(std::uint32_t position);
  // Lets the image's pixels go.
  void Forget(std::uint32_t position);

 private:
  struct Edit {
    int placements = 0;
    std::size_t pixel_count = 0;  // W x H
    std::string first_picture;
    std::vector<bool> seen;             // shown more than once: the pixels a picture has shown
    std::vector<std::uint8_t> pixels;   // once a picture changes one: all of them, as asked
    bool changed = false;
  };
  std::unordered_map<std::uint32_t, Edit> edits_;
  std::vector<std::vector<std::uint32_t>> last_shown_;  // by picture
};

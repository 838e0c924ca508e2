#pragma once
#include <cstdint>

// The image-set kind of an archive, from the first three letters of its
// lower-cased name: whether its images become pictures of their own size,
// sheet or wall pages, or full-screen placements.

// Lower-cases Frontend.ArchiveName, resets SetSettings and applies the set
// code; a ".dif" name is replaced by its companion archive.
void ClassifyArchive();

// The count shown to the user (and kept as ImageCount) for a set of
// image_total images: 1 for a sprite set, half for a pair set.
std::int16_t ShownImageCount(std::int16_t image_total);

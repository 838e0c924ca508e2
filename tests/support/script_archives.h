#pragma once
#include <string>

// Small archives for whole runs of the program: images of their own size in
// storage format 16 with pattern pixels, and one cut inside its second image.
std::string OwnSizeArchive(int images, int width = 8, int height = 2);
// Two images of 16 x 4, the file cut inside the second's pixels.
std::string TruncatedArchive();
// One image whose pixels alternate between two colours that a PCX run must
// mark one by one (format 18, each plane one colour): an archive of a few KB
// whose picture takes two bytes a pixel, for a disk too small for it.
std::string LargePictureArchive(int width, int height);

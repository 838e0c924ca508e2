#pragma once
#include <string>

// How the pictures of an archive are packed back into it.
enum class PictureFormat { Pcx, Png };

struct PackOptions {
  // Where the edited pictures are read ("": where the conversion writes them).
  std::string FromDirectory;
  // Where the new archives go ("": "packed" in the current directory).
  std::string OutputDirectory;
  PictureFormat Format = PictureFormat::Pcx;
  // Pack the indices of a picture whose palette differs from the conversion's.
  bool IgnorePalette = false;
};

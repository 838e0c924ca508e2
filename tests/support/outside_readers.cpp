/*
 * Drives Pillow through the shell: a script is written into the test's directory, run once over
 * all the paths, and leaves its findings beside each picture. Patterned image sets and flattened
 * index strings are made here too.
 */
#include "support/outside_readers.h"

#include <sys/stat.h>

#include <cstdlib>

bool Executable(const std::string& path) {
  struct stat info {};
  // Looks at the owner's execute bit alone; stat follows links, so a linked interpreter counts.
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

bool PillowAvailable() {
  return Executable(kDebianPython) &&
         std::system((std::string(kDebianPython) + " -c 'import PIL.Image' 2>/dev/null").c_str()) == 0;
}

std::string ReadWithPillow(const TempDir& dir, const std::vector<std::string>& paths) {
  const std::string script = dir.File("read.py");
  WriteWholeFile(script,
                 "import sys\n"
                 "from PIL import Image\n"
                 "for name in sys.argv[1:]:\n"
                 "    im = Image.open(name)\n"
                 "    im.load()\n"
                 "    open(name + '.raw', 'wb').write(im.tobytes())\n"
                 "    open(name + '.pal', 'wb').write(bytes(im.getpalette()[:768]))\n"
                 "    open(name + '.txt', 'w').write('%s %s %d %d %s' % (im.format, im.mode, *im.size,\n"
                 "        im.info.get('transparency')))\n");
  std::string command = std::string(kDebianPython) + " '" + script + "'";
  // Each path stands in single quotes, so spaces are fine but a path must hold no single quote
  // itself.
  for (const std::string& path : paths) command += " '" + path + "'";
  command += " > '" + dir.File("pillow.err") + "' 2>&1";
  if (std::system(command.c_str()) == 0) return "";
  const std::string said = ReadWholeFile(dir.File("pillow.err"));
  // A failure that printed nothing still returns words, because an empty string means success.
  return said.empty() ? "Pillow failed" : said;
}

TlbSet PatternImages(int count, int width, int height, std::uint8_t format, std::int16_t dx,
                     std::int16_t dy) {
  TlbSet set;
  for (int n = 0; n < count; ++n) {
    set.images.push_back(
        MakeTlbImage(format, PatternPixels(width, height, n + 1, true), width, height, dx, dy));
  }
  return set;
}

std::string IndexBytes(const PcxPicture& picture) {
  const std::vector<std::uint8_t> indices = picture.Indices();
  return std::string(indices.begin(), indices.end());
}

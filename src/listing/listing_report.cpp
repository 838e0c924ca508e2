/*
 * Turns finished archive listings into text, either as one JSON document or as indented lines for
 * a reader. The JSON form builds a tree of values and serialises it once at the end, while the
 * text form appends line by line. Both rely on DumpValid to repair invalid bytes, the text form by
 * way of ValidUtf8.
 */
#include "listing/listing_report.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The JSON library's own repair of invalid bytes, for every text we show.
std::string DumpValid(const Json& value) {
  // The -1 keeps the document on one line and false leaves non-ASCII characters unescaped. Without
  // the replace handler the library throws on invalid UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json SetAsJson(const ListedSet& set) {
  Json images = Json::array();
  for (const ListedImage& image : set.Images) {
    images.push_back({{"number", image.Number},
                      {"width", image.Width},
                      {"height", image.Height},
                      {"dx", image.Dx},
                      {"dy", image.Dy},
                      {"format", image.Format}});
  }
  Json pictures = Json::array();
  for (const ListedPicture& picture : set.Pictures) {
    Json listed = {{"name", picture.Name}, {"width", picture.Width}, {"height", picture.Height}};
    // The key is present only for an oversized picture, so a reader must take its absence as
    // false.
    if (picture.BeyondPcx) listed["too_large_for_pcx"] = true;
    pictures.push_back(listed);
  }
  return {{"images", images}, {"pictures", pictures}};
}

std::string Size(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
  // The dump replaces the bad bytes, and parsing it back takes off the quotes and escapes that the
  // dump added.
  return Json::parse(DumpValid(Json(text))).get<std::string>();
}

std::string ListingAsJson(const std::vector<ArchiveListing>& archives) {
  Json list = Json::array();
  for (const ArchiveListing& archive : archives) {
    Json sets = Json::array();
    for (const ListedSet& set : archive.Sets) sets.push_back(SetAsJson(set));
    list.push_back({{"archive", archive.Archive}, {"kind", archive.Kind}, {"sets", sets}});
  }
  // Archive and picture names stay raw until this dump. With no archives the result is "[]" and a
  // newline, where the text form gives an empty string.
  return DumpValid(list) + "\n";
}

std::string ListingAsText(const std::vector<ArchiveListing>& archives) {
  std::string text;
  for (const ArchiveListing& archive : archives) {
    text += ValidUtf8(archive.Archive) + ": " + archive.Kind + ", " +
            std::to_string(archive.Sets.size()) + (archive.Sets.size() == 1 ? " set\n" : " sets\n");
    // Sets are numbered from 1 again in each archive.
    int number = 0;
    for (const ListedSet& set : archive.Sets) {
      text += "  set " + std::to_string(++number) + ": " + std::to_string(set.Images.size()) +
              " images, " + std::to_string(set.Pictures.size()) + " pictures\n";
      for (const ListedImage& image : set.Images) {
        text += "    image " + std::to_string(image.Number) + ": " + Size(image.Width, image.Height) +
                ", dx " + std::to_string(image.Dx) + ", dy " + std::to_string(image.Dy) +
                ", format " + std::to_string(image.Format) + "\n";
      }
      for (const ListedPicture& picture : set.Pictures) {
        text += "    picture " + ValidUtf8(picture.Name) + ": " + Size(picture.Width, picture.Height) +
                (picture.BeyondPcx ? ", too large for a PCX (--format png writes it)" : "") + "\n";
      }
    }
  }
  return text;
}

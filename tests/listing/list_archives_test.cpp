/*
 * Runs the built program on a directory of eight small archives and holds its listing to three
 * things: entries worked out by hand, the picture files a conversion leaves, and a snapshot of the
 * directory. WriteArchives and ExpectedListing share most of their image lists, so an archive and
 * its expected entry come from the same numbers. The kinds, picture names and picture sizes are
 * written out by hand and have to follow any change to those lists. RunProgram takes each command
 * line through the shell and brings back the exit status and both output streams.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/tlb_builder.h"

// --list: what each archive holds and what converting it would write, as
// JSON read by Python's json module against what the test put into the
// archives, checked against what a conversion really writes, and nothing
// written: the directory is left exactly as it was.

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kPython = "/usr/bin/python3";

struct Stored {
  int width, height, dx, dy, format;
};

TlbImage Image(const Stored& s) {
  if (s.format == 16 || s.format == 17 || s.format == 18 || s.format == 21 || s.format == 23) {
    TlbImage image = MakeTlbImage(static_cast<std::uint8_t>(s.format), PatternPixels(s.width, s.height),
                                  s.width, s.height, static_cast<std::int16_t>(s.dx),
                                  static_cast<std::int16_t>(s.dy));
    return image;
  }
  // A format the conversion skips: the header alone.
  TlbImage image;
  image.height = static_cast<std::int16_t>(s.height);
  // The header counts the width in units of 4 pixels, so a width given here has to be a multiple
  // of 4: 16 is stored as 4 and must be listed as 16 again.
  image.width_code = static_cast<std::uint8_t>(s.width / 4);
  image.format = static_cast<std::uint8_t>(s.format);
  return image;
}

TlbSet Set(const std::vector<Stored>& images) {
  TlbSet set;
  for (const Stored& s : images) set.images.push_back(Image(s));
  return set;
}

std::vector<Stored> Repeat(int count, Stored s) { return std::vector<Stored>(count, s); }

struct Picture {
  std::string name;
  int width, height;
};

// Without numbers the images count from 1 in archive order. Both lists start as arrays so that an
// empty one stays [] and does not become null.
Json ExpectedSet(const std::vector<Stored>& images, const std::vector<Picture>& pictures,
                 const std::vector<int>& numbers = {}) {
  Json listed_images = Json::array();
  for (std::size_t n = 0; n < images.size(); ++n) {
    const Stored& s = images[n];
    listed_images.push_back({{"number", numbers.empty() ? static_cast<int>(n) + 1 : numbers[n]},
                             {"width", s.width},
                             {"height", s.height},
                             {"dx", s.dx},
                             {"dy", s.dy},
                             {"format", s.format}});
  }
  Json listed_pictures = Json::array();
  for (const Picture& p : pictures) {
    listed_pictures.push_back({{"name", p.name}, {"width", p.width}, {"height", p.height}});
  }
  return {{"images", listed_images}, {"pictures", listed_pictures}};
}

const std::vector<Stored> kSheet = Repeat(12, {28, 24, 0, 0, 21});
// Three images give one picture: the first two make the pair, and the odd third is listed but
// drawn nowhere.
const std::vector<Stored> kPair = Repeat(3, {40, 40, 0, 0, 18});
// A wall takes ten pieces when its second is no higher than its first, so twelve equal images give
// two pictures, of ten pieces and of two.
const std::vector<Stored> kWall = Repeat(12, {56, 40, 0, 0, 16});
// Three images but two pictures: format 19 is skipped without using up a number, so the third
// image becomes own00002.
const std::vector<Stored> kOwn = {{36, 37, 0, 0, 18}, {16, 8, 0, 0, 19}, {8, 4, 3, -2, 23}};
// The two sets of gen2.tlb. Picture numbers run on from set to set: 1 comes from the first, 2 and
// 3 from the second.
const std::vector<Stored> kCentredSet1 = {{100, 50, 0, 0, 18}};
const std::vector<Stored> kCentredSet2 = Repeat(2, {60, 30, 0, 0, 17});
const std::vector<Stored> kWindow = {{40, 30, -5, -7, 23}};
const std::string kOddName = "caf\xe9.tlb";  // not UTF-8

// The archives of ART, and the listing they must give (alphabetical, as the
// directory search hands them out), with PNG picture names.
void WriteArchives(const TempDir& dir) {
  dir.MakeDir("ART");
  dir.Write("ART/alw1.tlb", BuildSingleSetTlb(Set(kSheet)));
  dir.Write("ART/bac1.tlb", BuildSingleSetTlb(Set(kWindow)));
  dir.Write("ART/cbo1.tlb", BuildSingleSetTlb(Set(kPair)));
  dir.Write("ART/8x8a.tlb", BuildSingleSetTlb(Set(kWall)));
  dir.Write("ART/own.tlb", BuildSingleSetTlb(Set(kOwn)));
  dir.Write("ART/gen2.tlb", BuildMultiSetTlb({Set(kCentredSet1), Set(kCentredSet2)}, false));
  dir.Write("ART/" + kOddName, BuildSingleSetTlb(Set({{8, 4, 0, 0, 18}})));
  // Half of a valid archive, which has to be reported without keeping the archives after it out of
  // the listing.
  std::vector<std::uint8_t> cut = BuildSingleSetTlb(Set(kSheet));
  cut.resize(cut.size() / 2);
  dir.Write("ART/bad.tlb", cut);
}

// bad.tlb has no entry, as it appears on standard error alone. A picture's name fills eight
// characters before the extension, archive name first and number after it: own gives own00001,
// alw1 gives alw10001. The odd name counts as four characters there, although it takes six bytes
// in UTF-8, so its number keeps four digits.
Json ExpectedListing() {
  const std::string odd = "caf\xef\xbf\xbd";  // U+FFFD for the byte 0xE9
  Json list = Json::array();
  auto add = [&list](const std::string& name, const char* kind, Json sets) {
    list.push_back({{"archive", "ART/" + name}, {"kind", kind}, {"sets", sets}});
  };
  add("8x8a.tlb", "WallPage",
      Json::array({ExpectedSet(kWall, {{"8x8a0001.png", 320, 200}, {"8x8a0002.png", 320, 200}})}));
  add("alw1.tlb", "Sheet", Json::array({ExpectedSet(kSheet, {{"alw10001.png", 320, 200}})}));
  add("bac1.tlb", "Window", Json::array({ExpectedSet(kWindow, {{"bac10001.png", 320, 200}})}));
  add(odd + ".tlb", "OwnSize", Json::array({ExpectedSet({{8, 4, 0, 0, 18}}, {{odd + "0001.png", 8, 4}})}));
  add("cbo1.tlb", "Pair", Json::array({ExpectedSet(kPair, {{"cbo10001.png", 320, 200}})}));
  add("gen2.tlb", "Centred",
      Json::array({ExpectedSet(kCentredSet1, {{"gen20001.png", 320, 200}}),
                   ExpectedSet(kCentredSet2, {{"gen20002.png", 320, 200}, {"gen20003.png", 320, 200}})}));
  add("own.tlb", "OwnSize",
      Json::array({ExpectedSet(kOwn, {{"own00001.png", 36, 37}, {"own00002.png", 8, 4}})}));
  return list;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The arguments reach the shell as they stand, so a pattern needs its own quotes to arrive at the
// program unexpanded. The shell changes directory first, so NEVRATH_BINARY has to be an absolute
// path.
ProgramRun RunProgram(const TempDir& dir, const std::string& args) {
  // Both files lie beside the directory, not in it, so that neither TreeSnapshot nor a listing of
  // the directory sees them.
  const std::string out = dir.path() + ".out";
  const std::string err = dir.path() + ".err";
  const std::string command = "cd '" + dir.path() + "' && '" NEVRATH_BINARY "' " + args + " > '" + out +
                              "' 2> '" + err + "' < /dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

// Every entry below the directory: name, kind, size and modification time.
std::map<std::string, std::string> Snapshot(const std::string& path) {
  std::map<std::string, std::string> entries;
  struct stat info {};
  stat(path.c_str(), &info);
  entries[path] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                  std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  return entries;
}

// Covers the directory itself, its entries and those of ART, but nothing deeper. The directories'
// own times matter: creating a file and removing it again changes them even when the names end up
// the same. Access times are left out, since reading an archive may move them.
std::map<std::string, std::string> TreeSnapshot(const TempDir& dir) {
  std::map<std::string, std::string> entries = Snapshot(dir.path());
  for (const std::string& where : {std::string(""), std::string("ART")}) {
    for (const std::string& name : dir.List(where)) {
      const std::string path = where.empty() ? dir.File(name) : dir.File(where + "/" + name);
      for (const auto& entry : Snapshot(path)) entries.insert(entry);
    }
  }
  return entries;
}

}  // namespace

// One unreadable archive turns the exit status to 1, yet the other seven must still be listed.
TEST(ListArchives, JsonListsEveryArchiveAndNamesTheUnreadableOneOnStandardError) {
  if (access(kPython, X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  TempDir dir;
  WriteArchives(dir);
  const ProgramRun run = RunProgram(dir, "--list --json --format png 'ART/*'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "nevrath: ART/bad.tlb: cannot be read: the file ends before the data it "
                     "points to (error 99, section 6)\n");
  // Python's json reads the document (strictly UTF-8) and compares it.
  TempDir check;
  // Python compares objects without regard to the order of their keys but lists in order, so
  // archives, sets, images and pictures must come in the expected sequence.
  check.Write("listing.json", run.out);
  check.Write("expected.json", ExpectedListing().dump());
  check.Write("compare.py",
              "import json, sys\n"
              "got = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8', 'strict'))\n"
              "want = json.load(open(sys.argv[2], encoding='utf-8'))\n"
              "if got != want:\n"
              "    print(json.dumps(got, indent=1)); sys.exit(1)\n");
  const std::string command = std::string(kPython) + " '" + check.File("compare.py") + "' '" +
                              check.File("listing.json") + "' '" + check.File("expected.json") + "' > '" +
                              check.File("diff.txt") + "' 2>&1";
  // Bytes that are not UTF-8 raise an exception in the script, which ends it with a non-zero
  // status too. The traceback, or the listing it got, is then in diff.txt.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(check.File("diff.txt"));
}

TEST(ListArchives, TheListedPicturesAreThoseAConversionWrites) {
  TempDir dir;
  WriteArchives(dir);
  // With the unreadable archive gone, both runs can be held to status 0.
  std::remove(dir.File("ART/bad.tlb").c_str());
  const ProgramRun listing = RunProgram(dir, "--list --json --format png 'ART/*'");
  ASSERT_EQ(listing.status, 0) << listing.err;
  const ProgramRun conversion = RunProgram(dir, "--format png -o pictures 'ART/*'");
  ASSERT_EQ(conversion.status, 0) << conversion.err << conversion.out;
  std::vector<std::string> listed;
  for (const Json& archive : Json::parse(listing.out)) {
    for (const Json& set : archive["sets"]) {
      for (const Json& picture : set["pictures"]) {
        std::string name = picture["name"].get<std::string>();
        // The listing shows the byte 0xE9 as the three bytes of U+FFFD, while the file on disk
        // keeps the single byte. Swapping the first 6 bytes back gives a name that can be opened.
        if (name.compare(0, 6, "caf\xef\xbf\xbd") == 0) name = "caf\xe9" + name.substr(6);
        listed.push_back(name);
        // The size in the PNG's header.
        const std::string bytes = dir.Read("pictures/" + name);
        // A PNG has an 8-byte signature, then the length and type of its first chunk, 4 bytes
        // each. The width follows at 16 and the height at 20, so both end at byte 24.
        ASSERT_GE(bytes.size(), 24u) << name;
        // The numbers are big-endian: 320 is 00 00 01 40. Without the casts a byte above 127 could
        // turn negative and spoil the higher bits.
        auto word = [&bytes](std::size_t at) {
          return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                 (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        };
        EXPECT_EQ(word(16), picture["width"].get<int>()) << name;
        EXPECT_EQ(word(20), picture["height"].get<int>()) << name;
      }
    }
  }
  // Equality works both ways: a picture listed but not written fails, and so does one written but
  // not listed.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(dir.List("pictures"), listed);
}

TEST(ListArchives, ReadableLinesInUtf8AndPcxNamesByDefault) {
  TempDir dir;
  WriteArchives(dir);
  // The archives are named without their extension, and own comes before caf although the alphabet
  // has them the other way round: the output follows the arguments.
  const ProgramRun run = RunProgram(dir, "-l 'ART/own' 'ART/caf*'");
  EXPECT_EQ(run.status, 0) << run.err;
  // The last literal is split before 0001 because a hex escape takes in every hex digit that
  // follows it.
  EXPECT_EQ(run.out,
            "ART/own.tlb: OwnSize, 1 set\n"
            "  set 1: 3 images, 2 pictures\n"
            "    image 1: 36 x 37, dx 0, dy 0, format 18\n"
            "    image 2: 16 x 8, dx 0, dy 0, format 19\n"
            "    image 3: 8 x 4, dx 3, dy -2, format 23\n"
            "    picture own00001.pcx: 36 x 37\n"
            "    picture own00002.pcx: 8 x 4\n"
            "ART/caf\xef\xbf\xbd.tlb: OwnSize, 1 set\n"
            "  set 1: 1 images, 1 pictures\n"
            "    image 1: 8 x 4, dx 0, dy 0, format 18\n"
            "    picture caf\xef\xbf\xbd" "0001.pcx: 8 x 4\n");
  const ProgramRun nothing = RunProgram(dir, "--list ART/none");
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "nevrath: no archive matches ART/none\n");
}

TEST(ListArchives, AListingLeavesTheDirectoryExactlyAsItWas) {
  TempDir dir;
  WriteArchives(dir);
  const auto before = TreeSnapshot(dir);
  // The directory, ART and the eight archives make ten entries. With fewer, the comparisons below
  // would overlook some of them.
  ASSERT_GT(before.size(), 9u);
  // The name given with -o must not appear as a directory, and bad.tlb stays in place, so listings
  // that meet an unreadable archive are covered too.
  for (const char* args : {"--list 'ART/*'", "--list --json --format png -o elsewhere 'ART/*'", "-l alw1 ART/cbo1"}) {
    RunProgram(dir, args);
    EXPECT_EQ(TreeSnapshot(dir), before) << args;
  }
}

// Whole command-line runs of the real program, as a script calls it: the
// exit status, what reaches standard error and the pictures left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <functional>

#include "support/program_run.h"
#include "support/script_archives.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

// One large image: enough work that the console looks at its input (a
// small one can end before the first look).
std::string LongArchive() {
  TlbSet set;
  // 1020 is the widest image a one-byte width code can hold when it counts units of four pixels,
  // as StartDecoding sets it: 1020 / 4 = 255.
  set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(1020, 400), 1020, 400));
  return AsString(BuildSingleSetTlb(set));
}

// Good archives around a truncated one and a text file named like one.
void GoodAndBadArchives(const TempDir& dir) {
  // The first letters fix the order in which "*" takes the archives. Without -k the run ends at
  // b_bad.tlb, so nothing of c_good.tlb may appear; with -k the run goes on and c_good.tlb adds
  // its two pictures.
  dir.Write("a_good.tlb", OwnSizeArchive(1));
  dir.Write("b_bad.tlb", TruncatedArchive());
  dir.Write("c_good.tlb", OwnSizeArchive(2));
  dir.Write("d_text.tlb", "hello");
}

// Keeps the order of dir.List, because the test compares whole vectors: a picture too many, one
// missing or one out of place all fail the row.
std::vector<std::string> Pictures(const TempDir& dir, const std::string& where) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List(where)) {
    // The length test comes first, as size() - 4 would wrap around for a shorter name. A file
    // called just ".pcx" does not count, nor does an ending in capitals.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pcx") == 0) names.push_back(name);
  }
  return names;
}

// Looks for work files in the run's directory. The test expects none after failed and stopped runs
// as well as after good ones.
bool AnyWorkFile(const TempDir& dir, const std::string& where) {
  for (const std::string& name : dir.List(where)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
  }
  return false;
}

// A 64 KiB file system in "disk" where mounting is allowed, else a
// file-size limit of 16 KiB on the run: either way writing the image fails.
struct SmallDisk {
  explicit SmallDisk(const TempDir& dir) : path(dir.File("disk")) {
    dir.MakeDir("disk");
    // The directory must exist before it can serve as a mount point. A refused mount is no error
    // here: mounted stays false and the test sets the file-size limit instead.
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once even if something still uses it, so the
    // temporary directory around it can be removed afterwards.
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  std::string path;
  bool mounted = false;
};

}  // namespace

// Runs the program once per row, each time in a fresh directory, and compares the results exactly.
// Standard error is matched as a whole, so an extra line fails a row just as a missing one does.
TEST(ScriptRuns, StatusStandardErrorAndPictures) {
  struct Case {
    const char* name;
    // May be null for rows that need no files; the loop tests it before the call.
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;
    std::string input;  // standard input; empty: /dev/null
    // In these rows 0 means that all went well, 1 that an archive or argument failed or Esc
    // stopped the run, and 2 that the command line itself was refused before anything was
    // converted.
    int status;
    std::string err;    // the whole of standard error
    // The exact list, also for failing rows, where it names what must survive. The stems here have
    // eight characters, the archive's name and then the picture's number filled up with zeros:
    // castle gives castle01, fort gives fort0001.
    std::vector<std::string> pictures;
    std::string where = "";  // the directory the run starts in and the pictures are in
    bool full_disk = false;
  } cases[] = {
      {"success", [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); }, {"castle"}, "", 0, "",
       {"castle01.pcx"}},
      {"no input at all: the menu, then the end of input quits", nullptr, {}, "", 0, "", {}},
      {"--quiet anywhere before the names: nothing on standard output",
       [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); }, {"castle", "-q"}, "", 0, "",
       {"castle01.pcx"}},
      {"no match: the message, the menu, and the end of input", nullptr, {"nothere"}, "", 1,
       "nothere.tlb: no archive matches\n", {}},
      {"a newline inside an argument stays inside its one line", nullptr, {"no\nthere"}, "", 1,
       "no?there.tlb: no archive matches\n", {}},
      {"a directory that cannot be entered", nullptr, {"no/such/place/castle"}, "", 1,
       "no/such/place/castle.tlb: no such directory (error 3)\n", {}},
      {"a FIFO named like an archive", [](const TempDir& d) { mkfifo(d.File("x.tlb").c_str(), 0600); },
       {"x.tlb"}, "", 1, "x.tlb: not a regular file\n", {}},
      {"a directory named like an archive", [](const TempDir& d) { d.MakeDir("d.tlb"); }, {"d"}, "", 1,
       "d.tlb: not a regular file\n", {}},
      {"a truncated archive: the pictures before it stay",
       [](const TempDir& d) { d.Write("fort.tlb", TruncatedArchive()); }, {"fort"}, "", 1,
       "fort.tlb: the archive ends inside image 2 (error 99)\n", {"fort0001.pcx"}},
      {"a full disk", [](const TempDir& d) { d.Write("disk/fat.tlb", LargePictureArchive(320, 200)); }, {"fat"}, "", 1,
       "fat.tlb: no space left on the disk (error 255)\n", {}, "disk", true},
      {"Esc mid-batch",
       [](const TempDir& d) {
         // The small a.tlb is finished before Esc is noticed, so its picture stays. The long b.tlb
         // is the one being converted when the key is read, and it must leave no picture.
         d.Write("a.tlb", OwnSizeArchive(1));
         d.Write("b.tlb", LongArchive());
       },
       {"*"}, "\x1b", 1, "b.tlb: stopped by Esc\n", {"a0000001.pcx"}},
      {"unknown short option", [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); },
       {"castle", "-x"}, "", 2, "nevrath: unknown option '-x' (see 'nevrath --help')\n", {}},
      {"unknown long option", [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); },
       {"--frobnicate", "castle"}, "", 2, "nevrath: unknown option '--frobnicate' (see 'nevrath --help')\n", {}},
      {"-j 0: a worker per core", [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); },
       {"-j", "0", "castle"}, "", 0, "", {"castle01.pcx"}},
      {"-j with no number of workers", [](const TempDir& d) { d.Write("castle.tlb", OwnSizeArchive(1)); },
       {"--jobs=x", "castle"}, "", 2,
       "nevrath: --jobs takes a number of workers from 0 to 1024, not 'x' (see 'nevrath --help')\n", {}},
      {"-- before a name beginning with -", [](const TempDir& d) { d.Write("-x.tlb", OwnSizeArchive(1)); },
       {"--", "-x"}, "", 0, "", {"-x000001.pcx"}},
      {"-k over good and bad archives",
       GoodAndBadArchives,
       {"-k", "*"}, "", 1,
       "b_bad.tlb: the archive ends inside image 2 (error 99)\n"
       "d_text.tlb: the archive ends before its first image (error 99)\n"
       "nevrath: 2 archives converted, 2 failed: b_bad.tlb, d_text.tlb\n",
       {"a_good01.pcx", "b_bad001.pcx", "c_good01.pcx", "c_good02.pcx"}},
      {"the same without -k: the first failure ends the run",
       GoodAndBadArchives,
       {"*"}, "", 1, "b_bad.tlb: the archive ends inside image 2 (error 99)\n", {"a_good01.pcx", "b_bad001.pcx"}},
      {"-k over arguments: one matches nothing, one is a directory, one converts",
       [](const TempDir& d) {
         // The argument art/D finds the directory d.tlb although the case differs, and the message
         // repeats the argument's spelling. One archive converts, yet the expected list is empty,
         // because the pictures are looked for in the starting directory and not in art.
         d.MakeDir("art");
         d.Write("art/castle.tlb", OwnSizeArchive(1));
         d.MakeDir("art/d.tlb");
       },
       {"nothere", "--keep-going", "art/D", "art/castle"}, "", 1,
       "nothere.tlb: no archive matches\nart/D.tlb: not a regular file\n"
       "nevrath: 1 archive converted, 2 failed: nothere.tlb, art/D.tlb\n",
       {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Declared after dir so that it is destroyed first: the file system is unmounted before the
    // temporary directory goes away.
    std::unique_ptr<SmallDisk> disk;
    ProgramRunSetup setup;
    setup.input = c.input;
    if (c.full_disk) {
      // Has to come before prepare, which writes the archive into "disk"; a mount made later would
      // hide that file.
      disk = std::make_unique<SmallDisk>(dir);
      // The limit of 16384 bytes is part of the run's setup, so the archive that the test writes
      // itself is not held to it.
      if (!disk->mounted) setup.file_size_limit = 16 * 1024;
    }
    if (c.prepare) c.prepare(dir);
    const ProgramRunResult run = RunProgram(c.where.empty() ? dir.path() : dir.File(c.where), c.args, setup);
    // Checked apart from the status, since a process ended by a signal has no exit status of its
    // own.
    EXPECT_EQ(run.signal_number, 0) << c.name << ": the run blocked or crashed";
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(Pictures(dir, c.where), c.pictures) << c.name << "\n" << run.out;
    EXPECT_FALSE(AnyWorkFile(dir, c.where)) << c.name;
    // back() needs a list that is not empty, and one row passes no arguments at all.
    if (!c.args.empty() && c.args.back() == "-q") {
      EXPECT_EQ(run.out, "") << c.name;
    }
  }
}

TEST(ScriptRuns, HelpListsEveryOption) {
  TempDir dir;
  const ProgramRunResult run = RunProgram(dir.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The texts are searched for as they stand, comma and space included, so a change in the layout
  // of the help text has to be made here too.
  for (const char* option : {"-h, --help", "--version", "-k, --keep-going", "-q, --quiet", "-j, --jobs"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option << "\n" << run.out;
  }
}

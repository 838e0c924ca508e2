/*
 * Checks how .dif files in the input directory are paired with archives in the sibling folders
 * DISK1 to DISK3. HostLayout builds such a tree on disk, and the tests start their scenarios in
 * its ART folder. They go from the lookup of a single name, through the batch list and its count,
 * to the picker, and end with a directory that has .dif files but no archive of its own.
 * CompanionState 1 switches the pairing on and has to be set after StartAsProgram and before the
 * list is built.
 */
#include "extract/companion_archive.h"
#include "frontend/companions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "files/file_slots.h"
#include "frontend/art_file_picker.h"
#include "frontend/art_list.h"
#include "frontend_fixtures.h"
#include "scripted/scripted_console.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/key_event.h"

namespace {

// A host product's layout: the input directory ART with its .dif files,
// the archives in the sibling disk folders.
struct HostLayout {
  TempDir root;
  HostLayout() {
    root.MakeDir("ART");
    root.MakeDir("DISK1");
    root.MakeDir("DISK2");
    root.MakeDir("disk3");
    WriteArchives(root, {"a.tlb", "b.TLB"}, "ART");
    // FOREST.DIF is the one without an archive in any disk folder, so it must be left out of the
    // lists. The mixed spellings show that the extension matches in either case.
    for (const char* dif : {"CASTLE.DIF", "FOREST.DIF", "tower.dif", "Wood.Dif"}) root.Write(std::string("ART/") + dif, "x");
    // TOWER.TLB here is a second candidate beside the one in DISK1, which makes the order of the
    // search visible.
    WriteArchives(root, {"castle.tlb", "TOWER.TLB"}, "DISK2");
    WriteArchives(root, {"tower.tlb"}, "DISK1");   // DISK1 wins over DISK2
    WriteArchives(root, {"wood.tlb"}, "disk3");    // folders are found without regard to case
  }
  std::string Input() const { return root.File("ART"); }
};

// Gives the bytes of a batch list: each name followed by a zero byte, the last one included.
std::string Names(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) bytes += name + '\0';
  return bytes;
}

// Builds a batch list in ART with companion files offered or not.
std::string BatchListIn(const HostLayout& host, int companion_state, int* companion_count = nullptr) {
  // Outside the host tree, so that the result files cannot turn up in the directory being listed.
  TempDir results;
  const std::string result_file = results.File("count");
  // Starting in ART makes it the current input directory. No input is queued, because building a
  // batch list that finds archives waits for no key.
  ScenarioResult run = RunScenario(host.Input(), nullptr, [&] {
    StartAsProgram();
    Startup.CompanionState = static_cast<std::int16_t>(companion_state);
    BuildArtList("*.tlb", kListModeBatch);
    SlotClose(kArtListSlot);
    WriteWholeFile(result_file, std::to_string(Frontend.CompanionCount));
    WriteWholeFile(result_file + ".art", ReadWorkFile("art.tmp"));
  });
  EXPECT_TRUE(run.returned) << run.Dump();
  // The count is optional, for callers that need just the list.
  if (companion_count) *companion_count = std::atoi(ReadWholeFile(result_file).c_str());
  return ReadWholeFile(result_file + ".art");
}

}  // namespace

TEST(Companions, FindCompanionArchiveNamesTheFirstDiskFolderHoldingTheArchive) {
  HostLayout host;
  TempDir results;
  const std::string result_file = results.File("paths");
  ScenarioResult run = RunScenario(host.Input(), nullptr, [&] {
    StartAsProgram();
    std::string paths;
    // The result keeps the spelling of the given name and replaces its extension with ".tlb". For
    // forest.dif all three folders are tried and the last path still comes back, so a non-empty
    // result does not prove that the archive exists; compare it with wood.dif, which really is in
    // the third folder.
    for (const char* dif : {"CASTLE.DIF", "tower.dif", "forest.dif", "wood.dif"}) paths += FindCompanionArchive(dif) + "\n";
    // Also records what the lookup leaves in shared state: section number 5, and a companion count
    // still at 0.
    paths += std::to_string(Ending.SectionNumber) + " " + std::to_string(Frontend.CompanionCount);
    WriteWholeFile(result_file, paths);
  });
  ASSERT_TRUE(run.returned) << run.Dump();
  EXPECT_EQ(ReadWholeFile(result_file),
            "..\\DISK2\\CASTLE.tlb\n"
            "..\\DISK1\\tower.tlb\n"
            "..\\DISK3\\forest.tlb\n"  // none: the last path tried
            "..\\DISK3\\wood.tlb\n"
            "5 0");  // nothing recorded outside CollectCompanions
}

TEST(Companions, HostModeListsTheDifFilesWithAnArchiveAfterTheArchives) {
  HostLayout host;
  int count = -1;
  // The archives come first and the .dif files after them, each group in name order, so CASTLE.DIF
  // follows b.TLB. FOREST.DIF is missing and the count is 3, not 4.
  EXPECT_EQ(BatchListIn(host, 1, &count), Names({"a.tlb", "b.TLB", "CASTLE.DIF", "tower.dif", "Wood.Dif"}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(BatchListIn(host, 0, &count), Names({"a.tlb", "b.TLB"})) << "outside host mode no .dif file is listed";
  EXPECT_EQ(count, 0);
}

TEST(Companions, ThePickerShowsTheCompanionFilesAndReturnsTheDifName) {
  HostLayout host;
  TempDir results;
  const std::string result_file = results.File("picked");
  // Both runs below share this set-up and differ in their keys: one stops at the open picker, the
  // other makes a choice.
  auto pick = [&](const std::function<void()>& keys) {
    return RunScenario(host.Input(), keys, [&] {
      StartAsProgram();
      Startup.CompanionState = 1;
      WriteWholeFile(result_file, ArtFilePicker());
    });
  };
  ScenarioResult shown = pick([] { ScriptedStop(); });
  ASSERT_TRUE(shown.stopped) << shown.Dump();
  EXPECT_EQ(shown.Text(2, 2, 12), "a.tlb       ");
  EXPECT_EQ(shown.Text(4, 2, 12), "CASTLE.DIF  ") << shown.Dump();
  // Entry 4 on row 2 + 4 = 6 is the last one. The empty cell below it shows that FOREST.DIF was
  // not added.
  EXPECT_EQ(shown.Text(6, 2, 12), "Wood.Dif    ");
  EXPECT_EQ(shown.Text(7, 2, 12), "            ");
  ScenarioResult picked = pick([] {
    // Two Downs pass a.tlb and b.TLB and reach entry 2. The picker must give back the .dif name
    // itself, not the path of the archive found for it.
    ScriptedKey(kScanDown, true);
    ScriptedKey(kScanDown, true);
    ScriptedKey(kKeyEnter);
  });
  ASSERT_TRUE(picked.returned) << picked.Dump();
  EXPECT_EQ(ReadWholeFile(result_file), "CASTLE.DIF");
}

TEST(Companions, DifFilesAloneMakeNoList) {
  HostLayout host;
  // Both archives in ART go, while the .dif files and their archives in the disk folders stay.
  // Companions do not count as a find, so the message for an empty directory must appear.
  std::remove(host.root.File("ART/a.tlb").c_str());
  std::remove(host.root.File("ART/b.TLB").c_str());
  ScenarioResult run = RunScenario(host.Input(), [] { ScriptedStop(); }, [&] {
    StartAsProgram();
    Startup.CompanionState = 1;
    BuildArtList("*.tlb", kListModePicker);
  });
  ASSERT_TRUE(run.stopped) << run.Dump();
  EXPECT_EQ(run.Text(1, 2, 31), "No '*.tlb' files are located in") << run.Dump();
  EXPECT_FALSE(host.root.Exists("ART/art.tmp"));
}

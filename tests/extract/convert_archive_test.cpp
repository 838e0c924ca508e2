/*
 * Converts built archives through ConvertArchive and checks the questions asked, the progress text
 * on the screen and the pictures written. The lambda passed to a scenario queues its keys
 * beforehand; the test then reads the screen that the run left and decodes the files in its
 * directory. Images are filled with patterns or values that depend on their number, so a pixel
 * tells which image a picture came from. Keys have to be queued in the order of the questions,
 * with Enter after a typed number.
 */
#include <gtest/gtest.h>

#include "extract/convert_archive.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// Patterns are numbered from 1, like the replies typed at the number question, so picture 3 of a
// plain archive can be compared with PatternPixels(width, height, 3).
TlbSet Images(int count, int width = 8, int height = 4, std::uint8_t format = kTlbPackedRows) {
  TlbSet set;
  for (int n = 0; n < count; ++n) {
    set.images.push_back(MakeTlbImage(format, PatternPixels(width, height, n + 1), width, height));
  }
  return set;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The carriage return ends a number reply; the single-key questions are answered through
// ScriptedText without it.
void Type(const std::string& line) { ScriptedText(line + "\r"); }

// The rows of the screen joined, each without its trailing blanks.
std::string ScreenText(const ScenarioResult& run) {
  // Rows are joined without a break, so a line of dots that wraps at the screen's edge reads as
  // one run.
  std::string screen;
  for (int row = 0; row < 25; ++row) screen += TrimRight(run.Row(row));
  return screen;
}

}  // namespace

TEST(ConversionQuestions, SetsQuestionDeclinedWritesNothing) {
  TempDir dir;
  dir.Write("alwm.tlb", BuildMultiSetTlb({Images(2), Images(3), Images(1)}, true));
  // The name is asked for in another case than it has on disk and is still found; the screen shows
  // it in capitals.
  const ScenarioResult run = ConvertInScenario(dir, "AlwM.tlb", true, [] { ScriptedText("n"); });
  ASSERT_TRUE(run.returned) << run.Dump();
  EXPECT_EQ(TrimRight(run.Row(1)), "  ALWM.TLB contains 3 image sets..");
  EXPECT_EQ(TrimRight(run.Row(2)), "");
  EXPECT_EQ(TrimRight(run.Row(3)), "  By default, NEVRATH will extract images from all of these sets.");
  EXPECT_EQ(TrimRight(run.Row(4)), "  Are you sure you wish to continue? (Y)es or (N)o:");
  EXPECT_TRUE(PicturesIn(dir).empty());
  EXPECT_TRUE(WorkFilesIn(dir).empty());
}

TEST(ConversionQuestions, SetsQuestionAcceptedConvertsEverySetWithoutFurtherQuestions) {
  TempDir dir;
  dir.Write("m.tlb", BuildMultiSetTlb({Images(2), Images(3)}, true));
  // Only "y" is queued: a one-or-all question would find Esc and end the run.
  const ScenarioResult run = ConvertInScenario(dir, "m.tlb", true, [] { ScriptedText("y"); });
  ASSERT_TRUE(run.returned) << run.Dump();
  // Numbers run on across the sets, 2 + 3 = 5, and are padded with zeros until the name has eight
  // characters.
  EXPECT_EQ(PicturesIn(dir), (std::vector<std::string>{"m0000001.pcx", "m0000002.pcx", "m0000003.pcx",
                                                       "m0000004.pcx", "m0000005.pcx"}));
  // A wall archive counts five sets per entry.
  TempDir walls;
  walls.Write("8x8m.tlb", BuildMultiSetTlb({Images(1), Images(1)}, true));
  const ScenarioResult asked = ConvertInScenario(walls, "8x8m.tlb", true, [] { ScriptedText("n"); });
  EXPECT_EQ(TrimRight(asked.Row(1)), "  8X8M.TLB contains 10 image sets..");
}

TEST(ConversionQuestions, OneOrAllQuestionAndTheNumberReply) {
  TempDir dir;
  dir.Write("misc.tlb", BuildSingleSetTlb(Images(5)));
  // Any key but a or o: nothing, no message.
  const ScenarioResult other = ConvertInScenario(dir, "misc.tlb", true, [] { ScriptedText("x"); });
  ASSERT_TRUE(other.returned) << other.Dump();
  EXPECT_EQ(TrimRight(other.Row(1)), "  MISC.TLB contains 5 images.");
  EXPECT_EQ(TrimRight(other.Row(3)), "  Would you like to extract only (O)ne image or (A)ll of them?");
  EXPECT_EQ(TrimRight(other.Row(5)), "  Press <O> for one image, or <A> for all.");
  // The cursor waits on row 7, where the number question appears once O is pressed.
  EXPECT_EQ(other.cursor_row, 7);
  EXPECT_EQ(other.cursor_col, 2);
  EXPECT_TRUE(PicturesIn(dir).empty());

  // "O" is taken in either case; the reply is echoed after the question.
  ConvertInScenario(dir, "misc.tlb", true, [] {
    ScriptedText("O");
    Type("3");
  });
  EXPECT_EQ(PicturesIn(dir), std::vector<std::string>{"misc0003.pcx"});
  const PcxPicture picture = ReadPcxFile(dir.File("misc0003.pcx"));
  EXPECT_EQ(picture.rows[0][0], PatternPixels(8, 4, 3)[0]);

  // A negative reply gives a negative picture number.
  ConvertInScenario(dir, "misc.tlb", true, [] {
    // The sign takes one of the padded places, so -2 in four places becomes 00-2.
    ScriptedText("o");
    Type("-2");
  });
  EXPECT_TRUE(dir.Exists("misc00-2.pcx"));
}

TEST(ConversionQuestions, RepliesOutsideTheRangeAreRefused) {
  // With five pictures, 0, 6 and -6 lie just outside the range. "+3", "3a" and " 3" hold a number
  // within it and are refused for their form.
  for (const std::string reply : {"0", "6", "-6", "", "+3", "3a", " 3", "123456", "99999", "-", "--1"}) {
    TempDir dir;
    dir.Write("misc.tlb", BuildSingleSetTlb(Images(5)));
    // There are two runs for a reply: this one stops while the message is up, and the next presses
    // Enter to show that the conversion then returns with nothing written.
    const ScenarioResult run = ConvertInScenario(dir, "misc.tlb", true, [reply] {
      ScriptedText("o");
      Type(reply);
      ScriptedStop();
    });
    ASSERT_TRUE(run.stopped) << reply << run.Dump();
    EXPECT_EQ(TrimRight(run.Row(1)), "  That number is not in the specified range.") << reply;
    const ScenarioResult done = ConvertInScenario(dir, "misc.tlb", true, [reply] {
      ScriptedText("o");
      Type(reply);
      ScriptedKey(13);
    });
    EXPECT_TRUE(done.returned) << reply << done.Dump();
    EXPECT_TRUE(PicturesIn(dir).empty()) << reply;
  }
}

TEST(ConversionQuestions, TheQuestionShowsTheRangeOfPictures) {
  TempDir dir;
  dir.Write("cbo7.tlb", BuildSingleSetTlb(Images(7)));
  const ScenarioResult run = ConvertInScenario(dir, "cbo7.tlb", true, [] {
    ScriptedText("o");
    ScriptedStop();
  });
  // Seven images give three pictures in this archive, and the range counts pictures. So 4 is
  // refused below although a fourth image exists.
  EXPECT_EQ(TrimRight(run.Row(1)), "  CBO7.TLB contains 3 images.");
  EXPECT_EQ(TrimRight(run.Row(7)), "  Which image would you like? (1 to 3)");
  EXPECT_EQ(run.Text(7, 2, 37), "Which image would you like? (1 to 3) ");
  // The question starts at column 2 and is 37 characters long with its closing blank, so the reply
  // is typed from column 39.
  EXPECT_EQ(run.cursor_col, 39);
  ConvertInScenario(dir, "cbo7.tlb", true, [] {
    ScriptedText("o");
    Type("4");
    ScriptedKey(13);
  });
  EXPECT_TRUE(PicturesIn(dir).empty());
  ConvertInScenario(dir, "cbo7.tlb", true, [] {
    ScriptedText("o");
    Type("2");
  });
  EXPECT_EQ(PicturesIn(dir), std::vector<std::string>{"cbo70002.pcx"});
}

TEST(ConversionQuestions, OneImageOfAPageSetIsWrittenInItsOwnSize) {
  TempDir dir;
  dir.Write("alw1.tlb", BuildSingleSetTlb(Images(25, 20, 10)));
  // Answered with "a", a set with this kind of name becomes one sheet; a number gives that image
  // alone, 20 by 10, under its own number.
  ConvertInScenario(dir, "alw1.tlb", true, [] {
    ScriptedText("o");
    Type("12");
  });
  ASSERT_EQ(PicturesIn(dir), std::vector<std::string>{"alw10012.pcx"});
  const PcxPicture picture = ReadPcxFile(dir.File("alw10012.pcx"));
  ASSERT_TRUE(picture.ok) << picture.error;
  EXPECT_EQ(picture.width, 20);
  EXPECT_EQ(picture.height, 10);
  EXPECT_EQ(picture.rows[0][0], PatternPixels(20, 10, 12)[0]);

  // A window image keeps its screen.
  dir.Write("bac1.tlb", BuildSingleSetTlb(Images(3, 16, 16)));
  ConvertInScenario(dir, "bac1.tlb", true, [] {
    ScriptedText("o");
    Type("2");
  });
  const PcxPicture window = ReadPcxFile(dir.File("bac10002.pcx"));
  ASSERT_TRUE(window.ok) << window.error;
  EXPECT_EQ(window.width, 320);
  EXPECT_EQ(window.height, 200);
  // The image lies at row 16, column 16 of the full 320 by 200 screen, so its first pixel is
  // looked for there.
  EXPECT_EQ(window.rows[16][16], PatternPixels(16, 16, 2)[0]);
}

TEST(ConversionScreen, ASheetShowsOneLineOfProgress) {
  TempDir dir;
  dir.Write("alw1.tlb", BuildSingleSetTlb(Images(25, 24, 24)));
  const ScenarioResult run = ConvertInScenario(dir, "alw1.tlb", true, [] { ScriptedText("a"); });
  ASSERT_TRUE(run.returned) << run.Dump();
  EXPECT_EQ(PicturesIn(dir), std::vector<std::string>{"alw10001.pcx"});
  const std::string screen = ScreenText(run);
  // "Extracting", the dots of all 25 images, "Compressing", dots, "Success!".
  ASSERT_EQ(screen.rfind("Extracting", 0), 0u) << run.Dump();
  // The word may appear once although 25 images are read, since they go into a single picture.
  EXPECT_EQ(screen.find("Extracting", 1), std::string::npos) << run.Dump();
  const std::size_t compressing = screen.find("Compressing");
  ASSERT_NE(compressing, std::string::npos) << run.Dump();
  // "Extracting" takes the first 10 characters, so a position beyond 20 means more than ten dots.
  EXPECT_GT(compressing, 20u) << "dots after Extracting";
  EXPECT_EQ(screen.find_first_not_of('.', 10), compressing);
  // 11 and 8 are the lengths of "Compressing" and "Success!", so a longer text has at least one
  // dot between them.
  EXPECT_GT(screen.size(), compressing + 11 + 8);
  EXPECT_EQ(screen.find_first_not_of('.', compressing + 11), screen.size() - 8);
  EXPECT_EQ(screen.substr(screen.size() - 8), "Success!");
}

TEST(ConversionScreen, APictureOfItsOwnShowsItsLine) {
  TempDir dir;
  dir.Write("one.tlb", BuildSingleSetTlb(Images(1, 200, 40)));
  const ScenarioResult run = ConvertInScenario(dir, "one.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  const std::string screen = ScreenText(run);
  EXPECT_EQ(screen.rfind("Extracting.", 0), 0u) << run.Dump();
  EXPECT_NE(screen.find(".Compressing."), std::string::npos) << run.Dump();
  EXPECT_EQ(screen.substr(screen.size() - 9), ".Success!");
  // The cursor is back at the left edge, so later output does not run on from "Success!".
  EXPECT_EQ(run.cursor_col, 0);
}

TEST(ConversionScreen, WallPagesAreAnnouncedByNumber) {
  TempDir dir;
  dir.Write("8x8w.tlb", BuildSingleSetTlb(Images(13, 16, 8)));
  const ScenarioResult run = ConvertInScenario(dir, "8x8w.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  // Thirteen images fill two pages, and the second announcement stands on the top row in place of
  // the first.
  EXPECT_EQ(run.Text(0, 0, 18), "Extracting wall #2");
  EXPECT_EQ(PicturesIn(dir), (std::vector<std::string>{"8x8w0001.pcx", "8x8w0002.pcx"}));
}

TEST(ConversionEnding, EscDuringWorkEndsWithNoWorkFileAndNoPicture) {
  TempDir dir;
  // Two images of 1020 by 200 hold 408000 pixels together, which gives the Esc work to interrupt.
  dir.Write("big.tlb", BuildSingleSetTlb(Images(2, 1020, 200, kTlbOpaquePlanar)));
  const ScenarioResult run =
      ConvertInScenario(dir, "big.tlb", false, [] { ScriptedKey(27, false, true); });
  ASSERT_TRUE(run.ended) << run.Dump();
  EXPECT_EQ(run.status, 1) << "an end by Esc is no success";
  EXPECT_EQ(run.Text(11, 23, 32), "Program terminated prematurely..");
  EXPECT_TRUE(PicturesIn(dir).empty());
  EXPECT_TRUE(WorkFilesIn(dir).empty());
}

TEST(PairFile190, NinetySixPicturesWithTwoSingles) {
  TempDir dir;
  TlbSet set;
  for (int n = 0; n < 190; ++n) {
    // The index is zero-based, so the wide images are 139 and 182. Images 1 to 138 make 69 pairs,
    // 139 is picture 70, 140 to 181 make 21 pairs up to picture 91, 182 is picture 92, and the
    // last 8 images make four pairs: 96 in all.
    const int width = (n == 138 || n == 181) ? 12 : 4;
    // An image is filled with its zero-based number, at most 189, so it fits a byte and a pixel of
    // 138 means image 139.
    set.images.push_back(
        MakeTlbImage(kTlbPackedRows, Pixels(width * 2, static_cast<std::uint8_t>(n)), width, 2));
  }
  set.palette = TlbPalette{};
  dir.Write("cpi1.tlb", BuildSingleSetTlb(set));
  const ScenarioResult run = ConvertInScenario(dir, "cpi1.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  const std::vector<std::string> pictures = PicturesIn(dir);
  ASSERT_EQ(pictures.size(), 96u);
  EXPECT_EQ(pictures.back(), "cpi10096.pcx");
  // Picture 70 is image 139 alone and picture 92 image 182 alone, in their own size.
  const PcxPicture single = ReadPcxFile(dir.File("cpi10070.pcx"));
  EXPECT_EQ(single.width, 12);
  EXPECT_EQ(single.rows[0][0], 138);
  const PcxPicture second = ReadPcxFile(dir.File("cpi10092.pcx"));
  EXPECT_EQ(second.width, 12);
  EXPECT_EQ(second.rows[0][0], 181);
  // Picture 71 pairs images 140 and 141; picture 96 images 189 and 190.
  const PcxPicture pair = ReadPcxFile(dir.File("cpi10071.pcx"));
  EXPECT_EQ(pair.width, 320);
  // Both images of a pair share one picture 320 wide, the second found 12 columns to the right of
  // the first.
  EXPECT_EQ(pair.rows[84][160], 139);
  EXPECT_EQ(pair.rows[84][172], 140);
  const PcxPicture last = ReadPcxFile(dir.File("cpi10096.pcx"));
  EXPECT_EQ(last.rows[84][160], 188);
  EXPECT_EQ(last.rows[84][172], 189);

  // The replies 92 and 96 give the same pictures alone.
  TempDir again;
  again.Write("cpi1.tlb", BuildSingleSetTlb(set));
  // Replies count pictures, not images: 92 gives image 182. These have two digits each, which lets
  // the file name be made by putting "cpi100" before them. The files are compared whole, so
  // headers and palettes must agree too.
  for (const std::string reply : {"92", "96", "70", "71"}) {
    ConvertInScenario(again, "cpi1.tlb", true, [reply] {
      ScriptedText("o");
      Type(reply);
    });
    EXPECT_EQ(again.Read("cpi100" + reply + ".pcx"), dir.Read("cpi100" + reply + ".pcx")) << reply;
  }
  // Four replies leave four pictures, so a run that wrote more than the one asked for would raise
  // this count.
  EXPECT_EQ(PicturesIn(again).size(), 4u);
}

TEST(ConversionPaths, PicturesGoToTheCurrentDirectoryWhenTheArchiveLiesElsewhere) {
  TempDir dir;
  dir.MakeDir("art");
  dir.MakeDir("out");
  dir.Write("art/Alw1.TLB", BuildSingleSetTlb(Images(3)));
  const std::string input = dir.File("art");
  // The input path is copied into the lambda. Name, path flag and directory must be set before
  // ConvertArchive, which takes no arguments and finds them in shared state.
  const ScenarioResult run = RunScenario(dir.File("out"), {}, [input] {
    OpenConsole();
    Frontend.ArchiveName = "ALW1.TLB";
    Frontend.UseFullPaths = 1;
    Dirs.InputDirectory = input;
    ConvertArchive();
  });
  ASSERT_TRUE(run.returned) << run.Dump();
  EXPECT_TRUE(dir.Exists("out/alw10001.pcx"));
  // Neither pictures nor work files may appear beside the archive, whose own name keeps its mixed
  // case though it was asked for in capitals.
  EXPECT_EQ(dir.List("art"), std::vector<std::string>{"Alw1.TLB"});
}

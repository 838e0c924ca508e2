#include "shell/failure_words.h"

#include <gtest/gtest.h>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"
#include "support/fs_fixture.h"

namespace {

class FailureWordsTest : public FsTest {
 protected:
  // A read past the end of a work file or of a file opened by its path
  // (as an archive is), leaving ErrorCode 99 as the failed read does.
  void ReadPastTheEnd(bool work_file) {
    if (work_file) {
      SlotCreateWorkFile(1, "f1.tmp");
      SlotWrite(1, "ab", 2);
      SlotClose(1);
      SlotOpenWorkFile(1, "f1.tmp", SlotMode::Read);
    } else {
      dir_.Write("arch.tlb", std::string("ab"));
      SlotOpen(1, "arch.tlb", SlotMode::ReadSeek);
    }
    char bytes[8];
    SlotRead(1, bytes, 8);
    ASSERT_EQ(ErrorCode, kErrEndOfFile);
    SlotClose(1);
  }
};

// The words of an end of file name the file that ended, whatever stage ran
// before: a read of the archive after a stage that read a work file (a
// picture row encoded, an image copied onto a canvas), which set no number
// of its own, is the archive's end all the same.
TEST_F(FailureWordsTest, AnEndOfFileNamesTheFileThatEnded) {
  struct Case {
    std::int16_t section;
    std::int16_t images_done;
    bool work_file;
    const char* words;
  } cases[] = {
      {kSectionFetching, 2, false, "the archive ends inside image 2 (error 99)"},
      {kSectionConverting, 0, false, "the archive ends before its first image (error 99)"},
      {kSectionFinishPicture, 2, false, "the archive ends inside image 2 (error 99)"},
      {kSectionStartPage, 1, false, "the archive ends inside image 1 (error 99)"},
      {kSectionPalette, 3, false, "the archive ends inside its palette (error 99)"},
      {kSectionEncoding, 2, false, "the archive ends inside image 2 (error 99)"},
      {kSectionBlit, 2, false, "the archive ends inside image 2 (error 99)"},
      {kSectionEncoding, 1, true, "a work file ends too soon (error 99)"},
      {kSectionBlit, 1, true, "a work file ends too soon (error 99)"},
      {kSectionFetching, 1, true, "a work file ends too soon (error 99)"},
  };
  for (const Case& c : cases) {
    ReadPastTheEnd(c.work_file);
    Ending.SectionNumber = c.section;
    Conversion.ImagesDone = c.images_done;
    EXPECT_EQ(FailureWords(kErrEndOfFile), c.words) << "section " << c.section;
  }
  Ending = EndingRecord{};
  Conversion = ConversionRecord{};
}

}  // namespace

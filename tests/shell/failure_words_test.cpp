#include "shell/failure_words.h"

#include <gtest/gtest.h>

#include "files/error_code.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

// The words of an end of file follow the stage that ran: a read of the
// archive after a stage that only writes (a picture finished, a page begun)
// still shows that stage's number, and is the archive's end all the same.
TEST(FailureWords, AnEndOfFileNamesTheFileThatEnded) {
  struct Case {
    std::int16_t section;
    std::int16_t images_done;
    const char* words;
  } cases[] = {
      {kSectionFetching, 2, "the archive ends inside image 2 (error 99)"},
      {kSectionConverting, 0, "the archive ends before its first image (error 99)"},
      {kSectionFinishPicture, 2, "the archive ends inside image 2 (error 99)"},
      {kSectionStartPage, 1, "the archive ends inside image 1 (error 99)"},
      {kSectionPalette, 3, "the archive ends inside its palette (error 99)"},
      {kSectionEncoding, 1, "a work file ends too soon (error 99)"},
      {kSectionBlit, 1, "a work file ends too soon (error 99)"},
  };
  for (const Case& c : cases) {
    Ending.SectionNumber = c.section;
    Conversion.ImagesDone = c.images_done;
    EXPECT_EQ(FailureWords(kErrEndOfFile), c.words) << "section " << c.section;
  }
  Ending = EndingRecord{};
  Conversion = ConversionRecord{};
}

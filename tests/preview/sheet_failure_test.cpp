// A picture that fails while it is placed on the contact sheet, under -k:
// the archive is given up as any failed archive is, nothing the picture's
// reading held is left, and the sheet goes on with the next archive as if
// the failed picture had never come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/error_code.h"
#include "files/file_store.h"
#include "files/memory_files.h"
#include "frontend/batch_archive.h"
#include "output/picture_writer.h"
#include "preview/contact_sheet.h"
#include "program/program.h"
#include "scripted/scripted_console.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "support/ending_trap.h"
#include "support/script_archives.h"
#include "support/temp_dir.h"

namespace {

// While set, the picture work file cannot be made: the sheet's writer meets
// the failure when it takes the page's palette.
bool no_picture_file = false;

std::uint8_t OpenUnlessPictureFile(const std::string& name, int open_flags, int& handle) {
  if (no_picture_file && name == kBigTmp) return 5;
  return MemoryFileOpen(name, open_flags, handle);
}

const FileStore kFailingStore = {&kMemoryFileStorage, OpenUnlessPictureFile, MemoryFileDelete, MemoryFileRename};

}  // namespace

TEST(ContactSheet, APictureThatFailsOnTheSheetLeavesItAsItWasAndTheBatchGoesOn) {
  TempDir dir;
  const std::string bad = OwnSizeArchive(2);
  const std::string good = OwnSizeArchive(2);
  {
    InDirectory in(dir);
    Startup.KeepGoing = true;
    Startup.TickInterval = 64;
    ContactSheet sheet("sheet.png", 4);
    ASSERT_TRUE(sheet.Open(dir.File("sheet.png")));
    PictureOutput.Writer = &kContactSheetWriter;
    MemoryFilesBegin();
    MemoryFileView("bad.tlb", reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
    MemoryFileView("good.tlb", reinterpret_cast<const std::uint8_t*>(good.data()), good.size());
    InstallFileStore(&kFailingStore);

    ScriptedKey(13);  // past the error report's prompt
    no_picture_file = true;
    Frontend.ArchiveName = "bad.tlb";
    RunReport.Argument = "bad.tlb";
    ::testing::internal::CaptureStderr();
    const TrappedRun failed = RunTrappingTheEnding([] { ConvertBatchArchive(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(failed.ended) << "the batch goes on";
    EXPECT_EQ(err, "bad.tlb: permission denied (error 5)\n");
    EXPECT_EQ(RunReport.Failed, std::vector<std::string>{"bad.tlb"});
    EXPECT_EQ(sheet.Pictures(), 0);

    no_picture_file = false;
    Frontend.ArchiveName = "good.tlb";
    RunReport.Argument = "good.tlb";
    const TrappedRun converted = RunTrappingTheEnding([] { ConvertBatchArchive(); });
    EXPECT_FALSE(converted.ended);
    EXPECT_EQ(sheet.Pictures(), 2);
    sheet.Finish();
    EXPECT_EQ(ErrorCode, 0);

    InstallFileStore(nullptr);
    MemoryFilesEnd();
    ResetProgramState();
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"sheet.png"});
  EXPECT_EQ(dir.Read("sheet.png").substr(1, 3), "PNG");
}

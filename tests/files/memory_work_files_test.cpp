#include "files/memory_work_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "support/fs_fixture.h"
#include "support/work_dir.h"

namespace {

// Work files held in memory behave as the same files on the disk: the
// tests hold them in memory with a small budget, whatever the environment.
class MemoryWorkFilesTest : public FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    in_memory_.emplace(4 * 64 * 1024);
  }
  void TearDown() override {
    FsTest::TearDown();
    EXPECT_EQ(WorkMemoryHeld(), 0u) << "pieces were not given back";
    in_memory_.reset();
  }
  std::optional<WorkFilesInMemory> in_memory_;
  static std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t n = 0; n < size; ++n) bytes[n] = static_cast<char>((n * 7 + n / 251 + seed) % 256);
    return bytes;
  }
  static std::string ReadBack(const char* name) {
    SlotOpenWorkFile(2, name, SlotMode::ReadWrite);
    EXPECT_EQ(ErrorCode, 0);
    std::string bytes(SlotSize(2), '\0');
    if (!bytes.empty()) SlotRead(2, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(ErrorCode, 0);
    SlotClose(2);
    return bytes;
  }
  bool OnDisk(const char* name) const { return access((WorkDirectoryPath() + "/" + name).c_str(), F_OK) == 0; }
};

TEST_F(MemoryWorkFilesTest, HeldFilesReadWriteRenameAndDeleteAsOnDisk) {
  SlotCreateWorkFile(1, "f2.tmp");
  ASSERT_EQ(ErrorCode, 0);
  const std::string first = Pattern(1000, 1);
  SlotWrite(1, first.data(), 1000);
  // A write past the end leaves a gap of zeros.
  SlotSeek(1, 70000);
  SlotWrite(1, "end", 3);
  SlotClose(1);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_FALSE(OnDisk("f2.tmp")) << "a file that fits stays off the disk";
  std::string expected = first + std::string(70000 - 1000, '\0') + "end";
  EXPECT_EQ(ReadBack("f2.tmp"), expected);

  // Made anew it is empty; renamed, the old name is gone.
  WorkFileRename("f2.tmp", "f1.tmp");
  EXPECT_EQ(ErrorCode, 0);
  SlotOpenWorkFile(2, "f2.tmp", SlotMode::ReadWrite);
  EXPECT_EQ(ErrorCode, kErrFileNotFound);
  EXPECT_EQ(ReadBack("f1.tmp"), expected);
  SlotCreateWorkFile(1, "f1.tmp");
  SlotClose(1);
  EXPECT_EQ(ReadBack("f1.tmp"), "");
  WorkFileDelete("f1.tmp");
  EXPECT_EQ(ErrorCode, 0);
  WorkFileDelete("f1.tmp");
  EXPECT_EQ(ErrorCode, kErrFileNotFound);
}

TEST_F(MemoryWorkFilesTest, AFileThatOutgrowsTheBudgetGoesOnOnTheDiskWithTheSameBytes) {
  SlotCreateWorkFile(1, "f1.tmp");
  ASSERT_EQ(ErrorCode, 0);
  const std::string bytes = Pattern(600 * 1024, 3);
  // Written in pieces of odd sizes, so the move comes in the middle of one.
  for (std::size_t at = 0; at < bytes.size(); at += 7777) {
    const std::size_t count = std::min<std::size_t>(7777, bytes.size() - at);
    SlotWrite(1, bytes.data() + at, static_cast<std::int32_t>(count));
    ASSERT_EQ(ErrorCode, 0) << at;
  }
  SlotClose(1);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_TRUE(OnDisk("f1.tmp"));
  EXPECT_EQ(WorkMemoryHeld(), 0u) << "its pieces went back to the pool";
  EXPECT_EQ(ReadBack("f1.tmp"), bytes);
  // Another file takes the pool again, and the first moves by name.
  SlotCreateWorkFile(1, "f2.tmp");
  SlotWrite(1, "page", 4);
  SlotClose(1);
  EXPECT_FALSE(OnDisk("f2.tmp"));
  WorkFileRename("f1.tmp", "big.tmp");
  EXPECT_TRUE(OnDisk("big.tmp"));
  EXPECT_EQ(ReadBack("big.tmp"), bytes);
  WorkFileDelete("f2.tmp");
  WorkFileDelete("big.tmp");
  EXPECT_FALSE(OnDisk("big.tmp"));
}

TEST_F(MemoryWorkFilesTest, APublishedPictureIsTheFileOnTheDiskWholeAndReplacesAnOldOne) {
  dir_.Write("pic.pcx", "old picture");
  for (const std::size_t size : {std::size_t{5}, std::size_t{300 * 1024}}) {
    SlotCreateWorkFile(1, "big.tmp");
    const std::string bytes = Pattern(size, 5);
    SlotWrite(1, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SlotClose(1);
    WorkFilePublish("big.tmp", "pic.pcx");
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(dir_.Read("pic.pcx"), bytes);
    SlotOpenWorkFile(2, "big.tmp", SlotMode::ReadWrite);
    EXPECT_EQ(ErrorCode, kErrFileNotFound) << "the work file's name is gone";
  }
}

// A slot still open on a held file when the run's ending removes the work
// directory (an ending that unwound past its owner) is written out as the
// process ends: bytes past the budget find no directory, and none is made
// again beside the user's files.
TEST_F(MemoryWorkFilesTest, AFileLeftOpenPastTheEndingMakesNoWorkDirectoryAgain) {
  SlotCreateWorkFile(1, "f1.tmp");
  ASSERT_EQ(ErrorCode, 0);
  const std::string bytes = Pattern(300 * 1024, 7);
  SlotWrite(1, bytes.data(), 64 * 1024);
  ASSERT_FALSE(WorkDirectoryPath().empty());
  WorkDirectoryRemove();
  SlotWrite(1, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  SlotClose(1);
  ErrorCode = 0;
  EXPECT_EQ(WorkDirectoryPath(), "");
  EXPECT_EQ(LeftBehindIn(dir_), std::vector<std::string>{});
}

}  // namespace

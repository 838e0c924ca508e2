/*
 * Exercises the slot calls and the whole-file calls while files are held in memory, between
 * MemoryFilesBegin and MemoryFilesEnd. The same calls and error codes serve as for files on the
 * disk, and after each test the fixture checks that its directory is still empty.
 */
#include "files/memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "support/fs_fixture.h"

namespace {

class MemoryFilesTest : public FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    MemoryFilesBegin();
  }
  // Tests may end with slots open, as the one with two slots on one file does, so they are closed
  // while the memory files still exist.
  void TearDown() override {
    SlotsCloseAll();
    MemoryFilesEnd();
    EXPECT_TRUE(dir_.List().empty()) << "the directory was touched";
    FsTest::TearDown();
  }
};

// A name with no file gives "(none)", so a missing file cannot pass for one with the expected
// bytes.
std::string Bytes(const std::string& name) {
  std::size_t size = 0;
  const std::uint8_t* bytes = MemoryFileBytes(name, size);
  return bytes == nullptr ? "(none)" : std::string(reinterpret_cast<const char*>(bytes), size);
}

TEST_F(MemoryFilesTest, OpensAndWholeFileCallsFailAsOnDisk) {
  const std::string archive = "TLB archive";
  MemoryFileView("own1.tlb", reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
  struct Case {
    const char* what;
    void (*call)();
    std::uint8_t code;
  };
  // The order matters: the failed opens must leave slot 2 free, the sixth case opens it, and the
  // last finds it taken. The reads below use that same open slot.
  const std::vector<Case> cases = {
      {"open of a missing file", [] { SlotOpen(2, "none.tlb", SlotMode::ReadSeek); }, kErrFileNotFound},
      {"the name is exact", [] { SlotOpen(2, "OWN1.TLB", SlotMode::ReadSeek); }, kErrFileNotFound},
      {"a view opened for writing", [] { SlotOpen(2, "own1.tlb", SlotMode::ReadWrite); }, kErrAccessDenied},
      {"delete of a missing file", [] { FsDelete("f1.tmp"); }, kErrFileNotFound},
      {"rename of a missing file", [] { FsRename("f2.tmp", "f1.tmp"); }, kErrFileNotFound},
      {"a view opened for reading", [] { SlotOpen(2, "own1.tlb", SlotMode::ReadSeek); }, 0},
      {"a slot in use", [] { SlotOpen(2, "own1.tlb", SlotMode::ReadSeek); }, kErrSlotInUse},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(ErrorCode, c.code) << c.what;
  }
  char read[32] = {};
  // The view has 11 bytes, so from position 4 only 7 remain: a request for 32 returns those 7 and
  // still sets the end-of-file code.
  SlotSeek(2, 4);
  EXPECT_EQ(SlotRead(2, read, 32), 7);
  EXPECT_EQ(ErrorCode, kErrEndOfFile);
  EXPECT_EQ(std::string(read, 7), "archive");
  SlotWrite(2, "x", 1);
  EXPECT_EQ(ErrorCode, kErrNotOpenForWriting);
}

TEST_F(MemoryFilesTest, AFileDeletedWhileOpenLivesUntilItsSlotCloses) {
  SlotCreateWorkFile(1, "f2.tmp");
  SlotWrite(1, "page", 4);
  SlotClose(1);
  ASSERT_EQ(ErrorCode, 0);
  SlotCreateWorkFile(1, "f1.tmp");
  SlotWrite(1, "pixels", 6);
  FsDelete("f1.tmp");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Bytes("f1.tmp"), "(none)");
  SlotSeek(1, 0);
  char read[6] = {};
  EXPECT_EQ(SlotRead(1, read, 6), 6) << "still readable through its slot";
  SlotClose(1);
  EXPECT_EQ(ErrorCode, 0);

  // The deleted file's name is free again, so the rename finds no target to replace.
  FsRename("f2.tmp", "f1.tmp");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Bytes("f1.tmp"), "page");
  EXPECT_EQ(Bytes("f2.tmp"), "(none)");
  SlotOpen(1, "f1.tmp", SlotMode::ReadWrite);
  // Creating over an open file empties that file instead of starting a separate one, so slot 1
  // sees its size go from 4 to 0, then to 2 after the write through slot 2.
  SlotCreateWorkFile(2, "f1.tmp");  // the same file in two slots
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(SlotSize(1), 0u);
  SlotWrite(2, "ab", 2);
  EXPECT_EQ(SlotSize(1), 2u) << "both slots see the same bytes";
}

TEST_F(MemoryFilesTest, WritingPastTheLimitIsAFullDisk) {
  SlotCreateWorkFile(1, "f1.tmp");
  // Starts 4 bytes below the limit, so of the 8 written only 4 fit and the file ends exactly at
  // the limit. The short-write code must still stand after the close.
  SlotSeek(1, static_cast<std::uint32_t>(kMemoryFileLimit - 4));
  SlotWrite(1, "12345678", 8);
  SlotClose(1);
  EXPECT_EQ(ErrorCode, kErrShortWrite);
  std::size_t size = 0;
  MemoryFileBytes("f1.tmp", size);
  EXPECT_EQ(size, kMemoryFileLimit);
}

}  // namespace

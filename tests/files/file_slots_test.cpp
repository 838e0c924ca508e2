/*
 * Checks numbered file slots that behave like DOS file handles: a slot is created or opened in a
 * mode, read, written and positioned, then closed, with each call reporting through the shared
 * ErrorCode. Writes pass through a 64 KiB buffer, so much of the testing asks when bytes reach the
 * disk and whether other slots and later reads see pending ones. Short scripted tests fix single
 * rules; long random runs compare slots with an in-memory model, or two slots with each other.
 * Work files, files held in memory and spaced writes go through the same kind of comparison.
 */
#include "files/file_slots.h"
#include "files/work_directory.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/memory_files.h"
#include "support/fs_fixture.h"
#include "support/work_dir.h"

namespace {

using FileSlotsTest = FsTest;

// Returns only the bytes really delivered: the string is cut to the count SlotRead gives back,
// with a negative count taken as zero. ErrorCode stays as SlotRead left it, so callers can check
// it right after this.
std::string ReadBytes(int slot, std::int32_t count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  const std::int32_t got = SlotRead(slot, bytes.data(), count);
  bytes.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return bytes;
}

void WriteBytes(int slot, const std::string& bytes) {
  SlotWrite(slot, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Root passes permission checks, so a test that expects a refusal has to be skipped for it.
bool RunningAsRoot() { return geteuid() == 0; }

TEST_F(FileSlotsTest, ModesDecideWhatASlotMayDo) {
  dir_.Write("data.bin", "0123456789");
  char byte = 0;
  struct Step {
    SlotMode mode;
    std::uint8_t read, write, seek, position, seek_end, size;
  };
  // The codes follow the kind of access refused: 98 for a read or any positioning the mode does
  // not allow, 97 for a write. Asking for the size works in all four open modes, even in those
  // that cannot seek.
  const std::vector<Step> steps = {
      {SlotMode::Read, 0, 97, 98, 98, 98, 0},
      {SlotMode::Write, 98, 0, 98, 98, 98, 0},
      {SlotMode::ReadWrite, 0, 0, 0, 0, 0, 0},
      {SlotMode::ReadSeek, 0, 97, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.mode));
    SlotOpen(2, "DATA.BIN", s.mode);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_EQ(SlotModeOf(2), s.mode);
    SlotRead(2, &byte, 1);
    EXPECT_EQ(ErrorCode, s.read);
    SlotWrite(2, "w", 1);
    EXPECT_EQ(ErrorCode, s.write);
    SlotSeek(2, 3);
    EXPECT_EQ(ErrorCode, s.seek);
    SlotPosition(2);
    EXPECT_EQ(ErrorCode, s.position);
    SlotSeekEnd(2);
    EXPECT_EQ(ErrorCode, s.seek_end);
    EXPECT_EQ(SlotSize(2), 10u);
    EXPECT_EQ(ErrorCode, s.size);
    SlotClose(2);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(SlotModeOf(2), SlotMode::Closed);
  }
  // The Write round wrote at 0; the ReadWrite round read one byte first.
  EXPECT_EQ(dir_.Read("data.bin"), "ww23456789");
}

// On a closed slot positioning and size report the same code as a read, while closing has its own.
// A slot number out of range is a general failure for each of these calls; only SlotModeOf answers
// quietly, with Closed.
TEST_F(FileSlotsTest, ClosedSlotsAndBadSlotNumbers) {
  char byte = 0;
  SlotClose(1);
  EXPECT_EQ(ErrorCode, kErrSlotNotOpen);
  EXPECT_EQ(SlotRead(1, &byte, 1), 0);
  EXPECT_EQ(ErrorCode, kErrNotOpenForReading);
  SlotWrite(1, "x", 1);
  EXPECT_EQ(ErrorCode, kErrNotOpenForWriting);
  SlotSeek(1, 0);
  EXPECT_EQ(ErrorCode, kErrNotOpenForReading);
  SlotPosition(1);
  EXPECT_EQ(ErrorCode, kErrNotOpenForReading);
  SlotSize(1);
  EXPECT_EQ(ErrorCode, kErrNotOpenForReading);

  for (const int slot : {-1, 0, 4, 1000}) {
    SCOPED_TRACE(slot);
    SlotCreate(slot, "never.bin");
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    SlotOpen(slot, "never.bin", SlotMode::Read);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    SlotClose(slot);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    EXPECT_EQ(SlotRead(slot, &byte, 1), 0);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    SlotWrite(slot, "x", 1);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    SlotSeek(slot, 0);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    SlotSeekEnd(slot);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    EXPECT_EQ(SlotPosition(slot), 0u);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    EXPECT_EQ(SlotSize(slot), 0u);
    EXPECT_EQ(ErrorCode, kErrGeneralFailure);
    EXPECT_EQ(SlotModeOf(slot), SlotMode::Closed);
  }
  // The slot number must be rejected before the path is acted on, or SlotCreate would have left
  // this file behind.
  EXPECT_FALSE(dir_.Exists("never.bin"));
}

// The refusal has to come before the file system is touched. If SlotCreate opened its file first,
// second.bin would be emptied and third.bin would appear, although the slot still held first.bin.
TEST_F(FileSlotsTest, OpeningAnOpenSlotKeepsItsFile) {
  dir_.Write("first.bin", "first");
  dir_.Write("second.bin", "second");
  SlotOpen(3, "first.bin", SlotMode::ReadWrite);
  ASSERT_EQ(ErrorCode, 0);
  SlotOpen(3, "second.bin", SlotMode::Read);
  EXPECT_EQ(ErrorCode, kErrSlotInUse);
  SlotCreate(3, "second.bin");
  EXPECT_EQ(ErrorCode, kErrSlotInUse);
  SlotCreate(3, "third.bin");
  EXPECT_EQ(ErrorCode, kErrSlotInUse);
  EXPECT_EQ(ReadBytes(3, 5), "first");
  EXPECT_EQ(dir_.Read("second.bin"), "second");
  EXPECT_FALSE(dir_.Exists("third.bin"));
}

TEST_F(FileSlotsTest, OpenFailuresGiveDosNumbers) {
  dir_.Write("file.bin", "x");
  dir_.MakeDir("Folder");
  // Opening a pipe for reading normally waits until a writer appears, so a plain open would hang
  // the test here.
  ASSERT_EQ(mkfifo(dir_.File("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    SlotMode mode;  // Closed: create
    std::uint8_t code;
  };
  const std::vector<Case> cases = {
      {"missing.bin", SlotMode::Read, kErrFileNotFound},
      {"missing.bin", SlotMode::ReadWrite, kErrFileNotFound},
      {"missing.bin", SlotMode::ReadSeek, kErrFileNotFound},
      {"missing.bin", SlotMode::Write, kErrFileNotFound},
      {"nodir\\missing.bin", SlotMode::Read, kErrPathNotFound},
      {"nodir\\new.bin", SlotMode::Closed, kErrPathNotFound},
      {"file.bin\\below", SlotMode::Read, kErrPathNotFound},
      {"file.bin\\below", SlotMode::Closed, kErrPathNotFound},
      {"D:\\file.bin", SlotMode::Read, kErrInvalidDrive},
      {"b:new.bin", SlotMode::Closed, kErrInvalidDrive},
      {"folder", SlotMode::Read, kErrAccessDenied},
      {"FOLDER", SlotMode::ReadSeek, kErrAccessDenied},
      {"Folder", SlotMode::ReadWrite, kErrAccessDenied},
      {"Folder", SlotMode::Write, kErrAccessDenied},
      {"Folder", SlotMode::Closed, kErrAccessDenied},
      {"pipe", SlotMode::Read, kErrAccessDenied},  // refused, never waited on
      {std::string(300, 'n'), SlotMode::Read, kErrPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40) + " mode " + std::to_string(static_cast<int>(c.mode)));
    if (c.mode == SlotMode::Closed) {
      SlotCreate(1, c.path);
    } else {
      SlotOpen(1, c.path, c.mode);
    }
    EXPECT_EQ(ErrorCode, c.code);
    // A failed open must leave the slot closed, which is also what lets the next case use slot 1
    // again.
    EXPECT_EQ(SlotModeOf(1), SlotMode::Closed);
  }
  // In the table above Closed only marks the rows that create; passed to SlotOpen itself it is no
  // valid mode.
  SlotOpen(1, "file.bin", SlotMode::Closed);
  EXPECT_EQ(ErrorCode, kErrGeneralFailure);
}

TEST_F(FileSlotsTest, PermissionsAreAccessDenied) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root";
  dir_.Write("locked.tlb", "archive");
  ASSERT_EQ(chmod(dir_.File("locked.tlb").c_str(), 0444), 0);
  dir_.MakeDir("ro");
  ASSERT_EQ(chmod(dir_.File("ro").c_str(), 0555), 0);
  SlotOpen(1, "locked.tlb", SlotMode::ReadWrite);
  EXPECT_EQ(ErrorCode, kErrAccessDenied);
  SlotOpen(1, "locked.tlb", SlotMode::Write);
  EXPECT_EQ(ErrorCode, kErrAccessDenied);
  SlotCreate(1, "ro\\new.pcx");
  EXPECT_EQ(ErrorCode, kErrAccessDenied);
}

// ReadSeek allows positioning without asking for write access, which a file of mode 0444 refuses
// to ordinary users. After the seek to 6, reading three bytes leaves the position at 9; the end is
// at 10.
TEST_F(FileSlotsTest, AReadOnlyArchiveOpensForPositionedReading) {
  dir_.Write("locked.tlb", "0123456789");
  ASSERT_EQ(chmod(dir_.File("locked.tlb").c_str(), 0444), 0);
  SlotOpen(2, "LOCKED.TLB", SlotMode::ReadSeek);
  ASSERT_EQ(ErrorCode, 0);
  SlotSeek(2, 6);
  EXPECT_EQ(ReadBytes(2, 3), "678");
  EXPECT_EQ(SlotPosition(2), 9u);
  SlotSeek(2, 1);
  EXPECT_EQ(ReadBytes(2, 2), "12");
  SlotSeekEnd(2);
  EXPECT_EQ(SlotPosition(2), 10u);
  SlotClose(2);
  EXPECT_EQ(ErrorCode, 0);
}

// Reaching the end is reported only when fewer bytes arrive than were asked for. Of five bytes,
// the first three are a full read; asking for eight more gives "de" and the end-of-file code. A
// read of zero bytes succeeds even at the end.
TEST_F(FileSlotsTest, ShortReadsAreEndOfFile) {
  dir_.Write("five.bin", "abcde");
  SlotOpen(1, "five.bin", SlotMode::Read);
  EXPECT_EQ(ReadBytes(1, 3), "abc");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadBytes(1, 8), "de");
  EXPECT_EQ(ErrorCode, kErrEndOfFile);
  EXPECT_EQ(ReadBytes(1, 1), "");
  EXPECT_EQ(ErrorCode, kErrEndOfFile);
  EXPECT_EQ(ReadBytes(1, 0), "");
  EXPECT_EQ(ErrorCode, 0);
  SlotClose(1);

  SlotOpen(1, "five.bin", SlotMode::ReadWrite);
  // Seeking past the end is allowed, and a read there delivers nothing and leaves the position
  // where it was.
  SlotSeek(1, 100);
  EXPECT_EQ(ReadBytes(1, 1), "");
  EXPECT_EQ(ErrorCode, kErrEndOfFile);
  EXPECT_EQ(SlotPosition(1), 100u);
}

// An existing file is found without regard to case and keeps its spelling, so old.pcx empties
// OLD.PCX. A new file takes the spelling given, while the directory in front of it is still
// matched to the one on disk.
TEST_F(FileSlotsTest, CreateTruncatesAndKeepsTheGivenName) {
  dir_.Write("OLD.PCX", "old contents");
  dir_.MakeDir("SUB");
  SlotCreate(1, "old.pcx");
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_EQ(SlotModeOf(1), SlotMode::ReadWrite);
  EXPECT_EQ(SlotSize(1), 0u);
  WriteBytes(1, "new");
  SlotClose(1);
  EXPECT_EQ(dir_.Read("OLD.PCX"), "new");

  SlotCreate(1, "sub\\alw10001.pcx");
  ASSERT_EQ(ErrorCode, 0);
  SlotClose(1);
  EXPECT_EQ(dir_.List("SUB"), std::vector<std::string>{"alw10001.pcx"});
  struct stat info;
  ASSERT_EQ(stat(dir_.File("SUB/alw10001.pcx").c_str(), &info), 0);
  // The mask can only be read by setting it, so it is set to zero and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

// where: the directory of the created file inside dir ("" or "sub/"); create
// takes the bare name.
void CheckCreateOverAFile(TempDir& dir, void (*create)(int, const std::string&), const std::string& where) {
  const std::string old = "old contents";
  struct Case {
    const char* what;
    void (*act)();
    std::string on_disk;
  };
  // The actions are lambdas without captures, so that they convert to plain function pointers;
  // they rely on the file being in slot 1. In the third case the three skipped bytes must read as
  // zeros, not as the "old" that stood there, and the explicit length 4 keeps those zeros in the
  // expected string.
  const Case cases[] = {
      {"nothing written", [] {}, ""},
      {"written from the start", [] { WriteBytes(1, "ab"); }, "ab"},
      {"written further on", [] { SlotSeek(1, 3); WriteBytes(1, "x"); }, std::string("\0\0\0x", 4)},
      {"a large write further on", [] { SlotSeek(1, 2); WriteBytes(1, std::string(70000, 'w')); },
       std::string(2, '\0') + std::string(70000, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotsFlushAll();  // as before another program writes the file
    dir.Write(where + "f1.tmp", old);
    create(1, "f1.tmp");
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_EQ(ReadBytes(1, 4), "");
    EXPECT_EQ(ErrorCode, kErrEndOfFile);
    SlotSeek(1, 0);
    c.act();
    EXPECT_EQ(ErrorCode, 0);
    SlotSeek(1, 0);
    // Asks for more than the largest case holds (70002 bytes), so extra bytes at the end of the
    // file would show as well.
    EXPECT_EQ(ReadBytes(1, 80000), c.on_disk);
    // The disk is compared twice: here after a flush with the slot still open, and again after the
    // close, which must not change the contents.
    SlotsFlushAll();
    EXPECT_EQ(dir.Read(where + "f1.tmp"), c.on_disk);
    SlotClose(1);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(dir.Read(where + "f1.tmp"), c.on_disk);
  }

  // Another slot opening the file sees it as the creating slot does.
  SlotsFlushAll();
  dir.Write(where + "f1.tmp", old);
  create(1, "f1.tmp");
  // Opened before slot 1 has written anything, so slot 2 must find an empty file and not the old
  // contents.
  SlotOpen(2, where + "f1.tmp", SlotMode::Read);
  EXPECT_EQ(ReadBytes(2, 4), "");
  EXPECT_EQ(SlotSize(2), 0u);
  WriteBytes(1, "new");
  SlotSeek(2, 0);
  EXPECT_EQ(ReadBytes(2, 4), "new");
  SlotsCloseAll();
  EXPECT_EQ(dir.Read(where + "f1.tmp"), "new");
}

// A create over a file shows none of its old bytes, to this slot, to another
// slot, to another program (after SlotsFlushAll) or on disk after the close,
// whatever was written or skipped; a work file's create (which leaves the
// file's first byte on disk until it is replaced) exactly as a plain one.
TEST_F(FileSlotsTest, ACreateOverAFileShowsNoneOfItsOldBytes) {
  {
    SCOPED_TRACE("SlotCreate");
    CheckCreateOverAFile(dir_, SlotCreate, "");
  }
  SCOPED_TRACE("SlotCreateWorkFile");
  const WorkFilesOnTheDisk on_disk;
  WorkDirectoryReady();
  // The checks need the work directory relative to dir_, so the path of dir_ and the slash after
  // it are cut off. This depends on the work directory lying below the test directory.
  CheckCreateOverAFile(dir_, SlotCreateWorkFile, WorkDirectoryPath().substr(dir_.path().size() + 1) + "/");
}

// Work files keep their descriptors and buffers between opens, and deleted
// ones are made again from spares: a long random mix of creates, writes,
// opens, renames, deletes and slots left open across a rename, checked
// against a model of the directory through the slots and on disk.
TEST_F(FileSlotsTest, WorkFilesStayThemselvesAcrossOpensRenamesAndDeletes) {
  const WorkFilesOnTheDisk on_disk;
  // The fixed seed repeats the same sequence in every run, so a failing step number can be reached
  // again. Adding or removing a call to random() changes everything after it.
  std::mt19937 random(90210);
  WorkDirectoryReady();
  const std::string where = WorkDirectoryPath().substr(dir_.path().size() + 1) + "/";
  const std::vector<std::string> names = {"f1.tmp", "f2.tmp", "big.tmp", "art.tmp"};
  std::map<std::string, std::string> model;
  auto pick = [&] { return names[random() % names.size()]; };
  auto content = [&] {
    // About a third of the files may have up to 69999 bytes, which can exceed the 64 KiB buffer;
    // the rest stay below 700.
    std::string bytes(random() % 3 == 0 ? random() % 70000 : random() % 700, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
    return bytes;
  };
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    const std::string name = pick();
    // Looked up before the operation, so it tells whether the file should exist. Erasing the name
    // from the model makes this iterator invalid, which is why the cases below copy the contents
    // first.
    const auto known = model.find(name);
    switch (random() % 6) {
      case 0: {  // made anew, written, perhaps read back before the close
        const std::string bytes = content();
        SlotCreateWorkFile(1, name);
        ASSERT_EQ(ErrorCode, 0);
        WriteBytes(1, bytes);
        if (random() % 2 == 0) {
          SlotSeek(1, 0);
          ASSERT_EQ(ReadBytes(1, 80000), bytes);
        }
        SlotClose(1);
        ASSERT_EQ(ErrorCode, 0);
        model[name] = bytes;
        break;
      }
      case 1:  // opened and read whole
        SlotOpenWorkFile(2, name, random() % 2 == 0 ? SlotMode::Read : SlotMode::ReadWrite);
        if (known == model.end()) {
          ASSERT_EQ(ErrorCode, kErrFileNotFound);
          break;
        }
        ASSERT_EQ(ErrorCode, 0);
        ASSERT_EQ(SlotSize(2), known->second.size());
        ASSERT_EQ(ReadBytes(2, 80000), known->second);
        SlotClose(2);
        break;
      case 2: {  // renamed over another
        const std::string to = pick();
        WorkFileRename(name, to);
        if (known == model.end()) {
          ASSERT_EQ(ErrorCode, kErrFileNotFound);
          break;
        }
        ASSERT_EQ(ErrorCode, 0);
        const std::string bytes = known->second;
        // Erasing before storing also covers a rename to the same name: the entry is removed and
        // put back with the same contents. If the target existed, its old contents are replaced.
        model.erase(name);
        model[to] = bytes;
        break;
      }
      case 3:
        WorkFileDelete(name);
        ASSERT_EQ(ErrorCode, known == model.end() ? kErrFileNotFound : 0);
        model.erase(name);
        break;
      case 4: {  // open across a rename of its name, changed, then closed
        if (known == model.end()) break;
        const std::string to = pick();
        SlotOpenWorkFile(3, name, SlotMode::ReadWrite);
        ASSERT_EQ(ErrorCode, 0);
        // The slot must follow the file and not the name: the "+" written after the rename belongs
        // in the file now called to, and nothing may reappear under the old name.
        WorkFileRename(name, to);
        SlotSeekEnd(3);
        WriteBytes(3, "+");
        SlotClose(3);
        ASSERT_EQ(ErrorCode, 0);
        const std::string bytes = known->second + "+";
        model.erase(name);
        model[to] = bytes;
        break;
      }
      default:  // every file as the disk holds it
        // No slot is open at this point, since each case closes what it opened, so the directory
        // must match the model without a flush.
        for (const std::string& each : names) {
          const auto held = model.find(each);
          ASSERT_EQ(dir_.Exists(where + each), held != model.end()) << each;
          if (held != model.end()) {
            ASSERT_EQ(dir_.Read(where + each), held->second) << each;
          }
        }
    }
  }
}

// Write mode neither empties the file nor appends to it. The two writes put "ab" at 0 and "c" at
// 2, the other seven bytes stay, and the size remains 10.
TEST_F(FileSlotsTest, WriteModeOverwritesFromTheStartWithoutTruncating) {
  dir_.Write("list.txt", "0123456789");
  SlotOpen(1, "list.txt", SlotMode::Write);
  WriteBytes(1, "ab");
  WriteBytes(1, "c");
  EXPECT_EQ(SlotSize(1), 10u);
  SlotClose(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(dir_.Read("list.txt"), "abc3456789");
}

TEST_F(FileSlotsTest, SizeCountsPendingWritesAndASeekPastTheEndLeavesZeros) {
  SlotCreate(1, "f2.tmp");
  WriteBytes(1, "ab");
  EXPECT_EQ(SlotSize(1), 2u);
  SlotSeek(1, 10);
  EXPECT_EQ(SlotSize(1), 2u);  // a seek alone does not grow the file
  // Writing one byte at position 10 makes the file 11 bytes long, with eight zeros filling the gap
  // from 2 to 9.
  WriteBytes(1, "c");
  EXPECT_EQ(SlotSize(1), 11u);
  EXPECT_EQ(SlotPosition(1), 11u);
  SlotSeek(1, 0);
  EXPECT_EQ(ReadBytes(1, 11), std::string("ab\0\0\0\0\0\0\0\0c", 11));
  SlotSeekEnd(1);
  EXPECT_EQ(SlotPosition(1), 11u);
  SlotClose(1);
  EXPECT_EQ(dir_.Read("f2.tmp"), std::string("ab\0\0\0\0\0\0\0\0c", 11));
}

// The positions lie above 2147483647, the largest signed 32-bit value, so a signed step anywhere
// on the way would turn them negative.
TEST_F(FileSlotsTest, PositionsBeyondTwoGigabytes) {
  SlotCreate(1, "big.tmp");
  SlotSeek(1, 3000000000u);
  WriteBytes(1, "z");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(SlotPosition(1), 3000000001u);
  EXPECT_EQ(SlotSize(1), 3000000001u);
  SlotSeek(1, 2999999999u);
  // The byte before the written one belongs to the gap and reads as zero. Only two of the four
  // bytes asked for exist, hence the end-of-file code.
  EXPECT_EQ(ReadBytes(1, 4), std::string("\0z", 2));
  EXPECT_EQ(ErrorCode, kErrEndOfFile);
  SlotClose(1);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("big.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 3000000001);
}

// The device /dev/full accepts an open but refuses every write for lack of space. The error is
// expected right at the write, although eight bytes would fit in the buffer.
TEST_F(FileSlotsTest, AFullDeviceIsAShortWrite) {
  SlotOpen(1, "C:\\dev\\full", SlotMode::Write);
  ASSERT_EQ(ErrorCode, 0);
  WriteBytes(1, "12345678");
  EXPECT_EQ(ErrorCode, kErrShortWrite);
  SlotClose(1);
}

TEST_F(FileSlotsTest, AFailedFlushIsReportedByClose) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. SIGXFSZ has to
  // be ignored, because by default it ends the process when a write goes past the limit.
  limited.rlim_cur = 1000;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  SlotCreate(1, "f1.tmp");
  // These 300 writes come to 2400 bytes, more than the limit of 1000 but far less than the buffer.
  // No error can show until the close writes them out.
  for (int i = 0; i < 300; ++i) WriteBytes(1, "12345678");  // stays in the buffer
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(SlotSize(1), 2400u);
  SlotClose(1);
  const std::uint8_t at_close = ErrorCode;

  SlotCreate(1, "f2.tmp");
  WriteBytes(1, std::string(70000, 'x'));  // too large to buffer: written at once
  // Code and position are kept before the close can change them, and they are checked once the
  // limit is lifted. An ASSERT that returned early in between would leave the limit on the whole
  // process.
  const std::uint8_t at_write = ErrorCode;
  const std::uint32_t position = SlotPosition(1);
  SlotClose(1);

  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(at_close, kErrShortWrite);
  EXPECT_EQ(SlotModeOf(1), SlotMode::Closed);
  EXPECT_EQ(at_write, kErrShortWrite);
  // The position moves only over the bytes that were really written, up to the limit of 1000.
  EXPECT_EQ(position, 1000u);
}

// Slot 1 still has the position and contents of its own writes when slot 2 opens the file, and
// slot 2 must see them: "01ab45" first, then "6xy9" once "xy" has been written at 7. Bytes held
// back in one slot, or read ahead in the other, would give the old digits.
TEST_F(FileSlotsTest, TwoSlotsOnOneFileSeeTheSameBytes) {
  dir_.Write("f1.tmp", "0123456789");
  SlotOpen(1, "f1.tmp", SlotMode::ReadWrite);
  SlotSeek(1, 2);
  WriteBytes(1, "ab");
  SlotOpen(2, "F1.TMP", SlotMode::Read);
  EXPECT_EQ(ReadBytes(2, 6), "01ab45");
  SlotSeek(1, 7);
  WriteBytes(1, "xy");
  EXPECT_EQ(ReadBytes(2, 4), "6xy9");
  EXPECT_EQ(ErrorCode, 0);
  SlotClose(2);

  // Creating the file afresh in another slot truncates under the first one,
  // whose earlier writes had reached the file already.
  SlotCreate(3, "f1.tmp");
  EXPECT_EQ(SlotSize(1), 0u);
  // Slot 1 keeps its position, 9 after writing "xy" at 7, even though the file is now empty. One
  // byte written there makes ten, the first nine of them zeros.
  WriteBytes(1, "e");
  EXPECT_EQ(SlotSize(3), 10u);
  SlotClose(3);
  SlotClose(1);
  EXPECT_EQ(dir_.Read("f1.tmp"), std::string(9, '\0') + "e");
}

TEST_F(FileSlotsTest, TransfersLargerThanTheBufferStayInStep) {
  const std::string original(100000, 'o');
  dir_.Write("canvas.tmp", original);
  SlotOpen(1, "canvas.tmp", SlotMode::ReadWrite);
  EXPECT_EQ(ReadBytes(1, 1), "o");  // the start of the file is now buffered
  SlotSeek(1, 100);
  // This write is larger than the buffer and covers bytes 100 to 70099, some of which the read
  // above may have buffered. The next read, from 50 to 149, crosses the edge between old and new
  // bytes.
  WriteBytes(1, std::string(70000, 'x'));
  SlotSeek(1, 50);
  EXPECT_EQ(ReadBytes(1, 100), std::string(50, 'o') + std::string(50, 'x'));
  SlotSeek(1, 10);
  WriteBytes(1, "small");  // pending when the large read comes
  SlotSeek(1, 0);
  const std::string whole = ReadBytes(1, 100000);
  // "small" lies at 10 to 14, so the piece starting at 8 has two old bytes on each side of it. The
  // second piece crosses the end of the large write at 70100, ten bytes on either side.
  EXPECT_EQ(whole.substr(8, 9), "oosmalloo");
  EXPECT_EQ(whole.substr(70090, 20), std::string(10, 'x') + std::string(10, 'o'));
  EXPECT_EQ(ErrorCode, 0);
}

// The buffered slot must behave exactly like a plain file: a long mixed
// sequence is checked against an in-memory model at every step.
struct FileModel {
  std::string bytes;
  std::uint64_t position = 0;

  std::string Read(std::uint32_t count, std::uint8_t& code) {
    std::string out;
    // The test is needed because substr throws when the position lies beyond the end, and a seek
    // may well have put it there. Such a read gives nothing and does not move.
    if (position < bytes.size()) out = bytes.substr(position, count);
    position += out.size();
    code = out.size() < count ? kErrEndOfFile : 0;
    return out;
  }
  void Write(const std::string& data) {
    // The string grows first, filled with zeros, because replace throws when the position is past
    // the end. This is also how a gap left by a seek comes to read as zeros.
    if (position + data.size() > bytes.size()) bytes.resize(position + data.size(), '\0');
    bytes.replace(position, data.size(), data);
    position += data.size();
  }
};

// A long random mix of reads, writes and seeks on slot 2, checked against the
// model after every step and, at the end, the file's bytes (stored_bytes).
void MatchModel(const std::function<std::string()>& stored_bytes, std::mt19937& random, FileModel& model) {

  // Mixes tiny transfers, which gather in the buffer, with ones above 65536 bytes, which cannot
  // fit in it.
  auto pick_count = [&]() -> std::uint32_t {
    switch (random() % 8) {
      case 0: return 1;
      case 1: return 4;
      case 2: return 8;
      case 3: return 1 + random() % 100;
      case 4: return 1 + random() % 5000;
      case 5: return 32000;
      case 6: return 65536 + random() % 10000;  // larger than the buffer
      default: return 8;
    }
  };
  auto random_bytes = [&](std::uint32_t count) {
    std::string data(count, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xff);
    return data;
  };

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    // Each branch makes the same change to the slot and to the model; leaving out either side
    // would make the later comparisons meaningless.
    const unsigned op = random() % 14;
    if (op < 3) {
      const std::uint32_t count = pick_count();
      std::uint8_t expected_code = 0;
      const std::string expected = model.Read(count, expected_code);
      ASSERT_EQ(ReadBytes(2, static_cast<std::int32_t>(count)), expected);
      ASSERT_EQ(ErrorCode, expected_code);
    } else if (op < 6) {
      const std::string data = random_bytes(pick_count());
      WriteBytes(2, data);
      ASSERT_EQ(ErrorCode, 0);
      model.Write(data);
    } else if (op < 8) {
      // Single pixels a plane apart, as the decoders store them.
      const std::uint32_t start = random() % (model.bytes.size() + 100);
      const unsigned count = 1 + random() % 3000;
      for (unsigned i = 0; i < count; ++i) {
        const std::string pixel(1, static_cast<char>(i));
        SlotSeek(2, start + 4 * i);
        model.position = start + 4 * i;
        WriteBytes(2, pixel);
        model.Write(pixel);
      }
      // Checked once after the loop, so it covers the last write; a failure earlier in the loop
      // shows up in the contents, size or position compared later.
      ASSERT_EQ(ErrorCode, 0);
    } else if (op < 9) {
      // 8-byte groups read one after another, as the byte reader takes them.
      const unsigned groups = 1 + random() % 2000;
      for (unsigned i = 0; i < groups; ++i) {
        std::uint8_t expected_code = 0;
        // The model supplies the expected code for each group, because the last groups may run
        // into the end of the file and come back short or empty.
        const std::string expected = model.Read(8, expected_code);
        ASSERT_EQ(ReadBytes(2, 8), expected);
        ASSERT_EQ(ErrorCode, expected_code);
      }
    } else if (op < 11) {
      // The target may lie up to 69999 bytes past the end, farther than the buffer is long. A
      // write that follows must leave zeros in between, and a read must find the end.
      const std::uint32_t target = random() % (model.bytes.size() + 70000);
      SlotSeek(2, target);
      ASSERT_EQ(ErrorCode, 0);
      model.position = target;
    } else if (op < 12) {
      SlotSeekEnd(2);
      ASSERT_EQ(ErrorCode, 0);
      model.position = model.bytes.size();
    } else {
      // Back a little or a long way, over bytes just read or written.
      const std::uint64_t back = random() % (op == 12 ? 600 : 120000);
      // Going back farther than the current position stops at zero; the unsigned subtraction would
      // otherwise wrap to a huge value.
      const std::uint32_t target = static_cast<std::uint32_t>(model.position > back ? model.position - back : 0);
      SlotSeek(2, target);
      ASSERT_EQ(ErrorCode, 0);
      model.position = target;
    }
    ASSERT_EQ(SlotPosition(2), model.position);
    ASSERT_EQ(SlotSize(2), model.bytes.size());
  }
  // The close comes first so that pending bytes are part of what stored_bytes returns.
  SlotClose(2);
  ASSERT_EQ(ErrorCode, 0);
  // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would try to print both files in
  // full on a mismatch.
  EXPECT_TRUE(stored_bytes() == model.bytes);
}

std::string RandomFile(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(FileSlotsTest, BufferedSlotsMatchAPlainFileModel) {
  std::mt19937 random(20240611);
  FileModel model;
  model.bytes = RandomFile(random, 150000);
  dir_.Write("pixels.tmp", model.bytes);
  // MatchModel works on slot 2 and expects it open at position 0 for reading and writing, with the
  // model holding the same bytes.
  SlotOpen(2, "pixels.tmp", SlotMode::ReadWrite);
  ASSERT_EQ(ErrorCode, 0);
  MatchModel([this] { return dir_.Read("pixels.tmp"); }, random, model);
}

// A create over a larger file: none of the old bytes may show through.
TEST_F(FileSlotsTest, ACreatedSlotMatchesAPlainFileModel) {
  const WorkFilesOnTheDisk on_disk;
  std::mt19937 random(4471);
  WorkDirectoryReady();
  const std::string file = WorkDirectoryPath().substr(dir_.path().size() + 1) + "/pixels.tmp";
  dir_.Write(file, RandomFile(random, 200000));
  // The model starts empty although the file on disk has 200000 bytes, so an old byte that shows
  // through differs from the zeros the model holds in gaps.
  FileModel model;
  SlotCreateWorkFile(2, "pixels.tmp");
  ASSERT_EQ(ErrorCode, 0);
  MatchModel([this, file] { return dir_.Read(file); }, random, model);
}

// The same, with the file held in memory: nothing reaches the directory.
TEST_F(FileSlotsTest, AMemoryFileMatchesAPlainFileModel) {
  // Has the same seed as the disk test above and takes the same 200000 values for the old
  // contents, so MatchModel runs the same sequence of operations on a file in memory.
  std::mt19937 random(4471);
  const std::string old_bytes = RandomFile(random, 200000);
  MemoryFilesBegin();
  MemoryFileView("pixels.tmp", reinterpret_cast<const std::uint8_t*>(old_bytes.data()), old_bytes.size());
  FileModel model;
  SlotCreateWorkFile(2, "pixels.tmp");
  ASSERT_EQ(ErrorCode, kErrAccessDenied) << "a view is read-only";
  // The read-only view must be deleted before the same name can be created as a writable file.
  FsDelete("pixels.tmp");
  SlotCreateWorkFile(2, "pixels.tmp");
  ASSERT_EQ(ErrorCode, 0);
  MatchModel(
      [] {
        std::size_t size = 0;
        const std::uint8_t* bytes = MemoryFileBytes("pixels.tmp", size);
        return std::string(reinterpret_cast<const char*>(bytes), size);
      },
      random, model);
  // Comes after MatchModel, whose final comparison still reads the memory file by its name.
  MemoryFilesEnd();
  EXPECT_TRUE(dir_.List().empty());
}

// Spaced writes (the planar pixel stores) against the one-byte writes they
// stand for, on two copies of a file in two slots: the same positions, sizes
// and codes after every step, and the same bytes on disk whenever they are
// looked at, so the buffer is written out at the same moments too.
TEST_F(FileSlotsTest, SpacedWritesDoWhatOneByteWritesDo) {
  std::mt19937 random(977);
  std::string initial(90000, '\0');
  for (char& c : initial) c = static_cast<char>(random() & 0xff);
  dir_.Write("spaced.tmp", initial);
  dir_.Write("single.tmp", initial);
  SlotOpen(1, "spaced.tmp", SlotMode::ReadWrite);
  SlotOpen(2, "single.tmp", SlotMode::ReadWrite);
  ASSERT_EQ(ErrorCode, 0);
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const std::uint32_t size = SlotSize(1);
    const unsigned op = random() % 10;
    if (op < 5) {
      // Anywhere, or just after the last write (over bytes of the file that
      // a buffer moved on by a large write does not hold).
      const std::uint32_t start =
          random() % 2 == 0 ? random() % (size + 2000) : SlotPosition(1) + random() % 16;
      // One operation in ten may spread its bytes up to 300 apart, so that few fall into one
      // buffer; the others stay within 5, close to how pixel planes are stored. With op 1 there
      // can be up to 40000 bytes in one call.
      const std::uint32_t spacing = op == 0 ? 1 + random() % 300 : 1 + random() % 5;
      std::string bytes(1 + random() % (op == 1 ? 40000 : 3000), '\0');
      for (char& c : bytes) c = static_cast<char>(random() & 0xff);
      const std::int32_t count = static_cast<std::int32_t>(bytes.size());
      EXPECT_EQ(SlotWriteSpaced(1, start, spacing, bytes.data(), count), count);
      // Saved at once, because the one-byte writes to the other slot replace ErrorCode.
      const std::uint8_t spaced_code = ErrorCode;
      for (std::int32_t n = 0; n < count; ++n) {
        // Byte n belongs at start + n * spacing. Afterwards both slots must stand just behind the
        // last byte written, which the position check at the end of the step confirms.
        SlotSeek(2, start + static_cast<std::uint32_t>(n) * spacing);
        SlotWrite(2, bytes.data() + n, 1);
      }
      ASSERT_EQ(spaced_code, ErrorCode);
    } else if (op < 7) {
      const std::uint32_t target = random() % (size + 70000);
      const std::size_t count = random() % 4 == 0 ? 65536 + random() % 10000 : 1 + random() % 3000;
      std::string bytes(count, static_cast<char>(step));
      for (int slot : {1, 2}) {
        SlotSeek(slot, target);
        WriteBytes(slot, bytes);
      }
    } else if (op < 9) {
      const std::uint32_t target = random() % (size + 100);
      const std::int32_t count = 1 + static_cast<std::int32_t>(random() % 70000);
      SlotSeek(1, target);
      const std::string spaced = ReadBytes(1, count);
      const std::uint8_t spaced_code = ErrorCode;
      SlotSeek(2, target);
      ASSERT_EQ(ReadBytes(2, count), spaced);
      ASSERT_EQ(ErrorCode, spaced_code);
    } else {
      // Read from disk without a flush first, so the two files agree only if both slots have
      // written out the same bytes so far.
      ASSERT_TRUE(dir_.Read("spaced.tmp") == dir_.Read("single.tmp"));
    }
    ASSERT_EQ(SlotPosition(1), SlotPosition(2));
    ASSERT_EQ(SlotSize(1), SlotSize(2));
  }
  SlotClose(1);
  SlotClose(2);
  EXPECT_TRUE(dir_.Read("spaced.tmp") == dir_.Read("single.tmp"));
}

// The four bytes go to 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1, because the position wraps after the
// second one. The highest byte written makes the file 0x100000000 bytes long, "cd" stands at its
// start, and the position ends at 2. The stretch between is a gap that reads as zeros.
TEST_F(FileSlotsTest, SpacedPositionsWrapAsThirtyTwoBitPositionsDo) {
  SlotCreate(1, "spaced.tmp");
  EXPECT_EQ(SlotWriteSpaced(1, 0xFFFFFFFEu, 1, "abcd", 4), 4);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(SlotPosition(1), 2u);
  SlotClose(1);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("spaced.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0x100000000LL);
  SlotOpen(1, "spaced.tmp", SlotMode::Read);
  EXPECT_EQ(ReadBytes(1, 3), std::string("cd\0", 3));
  SlotClose(1);
}

// A spaced write needs both positioning and writing. ReadSeek lacks the second and Write lacks the
// first, and each reports the code that the seek or write by itself would give.
TEST_F(FileSlotsTest, SpacedWritesFailAsTheirOneByteWritesWould) {
  // Not open for positioning, then not open for writing: nothing is written.
  dir_.Write("ro.tmp", "abcdef");
  SlotOpen(1, "ro.tmp", SlotMode::ReadSeek);
  EXPECT_EQ(SlotWriteSpaced(1, 0, 4, "xy", 2), 0);
  EXPECT_EQ(ErrorCode, kErrNotOpenForWriting);
  SlotClose(1);
  SlotOpen(1, "ro.tmp", SlotMode::Write);
  EXPECT_EQ(SlotWriteSpaced(1, 0, 4, "xy", 2), 0);
  EXPECT_EQ(ErrorCode, kErrNotOpenForReading);
  SlotClose(1);
  EXPECT_EQ(dir_.Read("ro.tmp"), "abcdef");

  // A file size limit: the spaced write stops at the byte whose one-byte
  // write fails, the one that makes the buffer go out past the limit.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // The 60000 bytes, four apart, reach up to position 239996, well beyond this limit, so both ways
  // of writing must fail somewhere along the run.
  limited.rlim_cur = 100000;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string bytes(60000, 'p');
  SlotCreate(1, "spaced.tmp");
  const std::int32_t spaced = SlotWriteSpaced(1, 0, 4, bytes.data(), 60000);
  const std::uint8_t spaced_code = ErrorCode;
  SlotClose(1);
  SlotCreate(2, "single.tmp");
  std::int32_t single = 0;
  while (single < 60000) {
    SlotSeek(2, 4u * static_cast<std::uint32_t>(single));
    SlotWrite(2, bytes.data() + single, 1);
    // Leaves before the count goes up, so single counts the writes that succeeded, the same thing
    // SlotWriteSpaced returns.
    if (ErrorCode != 0) break;
    ++single;
  }
  const std::uint8_t single_code = ErrorCode;
  SlotClose(2);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(spaced_code, kErrShortWrite);
  EXPECT_EQ(single_code, kErrShortWrite);
  EXPECT_LT(spaced, 60000);
  EXPECT_EQ(spaced, single);
  EXPECT_TRUE(dir_.Read("spaced.tmp") == dir_.Read("single.tmp"));
}

// Room is the number of bytes that can still be written at the current position before the buffer
// has to go to disk. Filling it exactly to 65536 writes nothing out yet; the one byte after that
// does, and the buffer then starts at 65536 with 65535 bytes free.
TEST_F(FileSlotsTest, WriteRoomIsWhatTheBufferTakesWithoutWritingOut) {
  SlotCreate(1, "big.tmp");
  WriteBytes(1, std::string(100, 'a'));
  const std::int32_t room = SlotWriteRoom(1);
  EXPECT_EQ(room, 65436) << "the 64 KiB buffer less the 100 bytes in it";
  WriteBytes(1, std::string(static_cast<std::size_t>(room), 'b'));
  EXPECT_EQ(SlotWriteRoom(1), 0);
  EXPECT_EQ(dir_.Read("big.tmp"), "");  // all still in the buffer
  WriteBytes(1, "c");                   // the buffer goes out, and moves on
  EXPECT_EQ(dir_.Read("big.tmp").size(), 65536u);
  EXPECT_EQ(SlotWriteRoom(1), 65535);
  // Position 10 lies before the part of the file the buffer now covers, so a write here could not
  // simply be added to it.
  SlotSeek(1, 10);  // behind the buffer
  EXPECT_EQ(SlotWriteRoom(1), 0);
  EXPECT_EQ(ErrorCode, 0);

  // No room where every write goes to the file or none is allowed.
  SlotOpen(2, "big.tmp", SlotMode::Read);
  EXPECT_EQ(SlotWriteRoom(1), 0);  // a file two slots hold
  EXPECT_EQ(SlotWriteRoom(2), 0);  // read only
  EXPECT_EQ(SlotWriteRoom(3), 0);  // closed
  EXPECT_EQ(SlotWriteRoom(9), 0);  // no such slot
}

}  // namespace

#include "shell/failure_words.h"

#include "files/error_code.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

namespace {

// Stages whose own reads are of a work file (the PixelFile read back into a
// picture row or onto a canvas). Every other end of a file is the archive's:
// the stages that only write (a page begun, a picture finished) set no
// number for the archive reads that follow them, so an entry or header read
// past the archive's end still shows the stage before.
bool ReadingWorkFile(std::int16_t section) { return section == kSectionEncoding || section == kSectionBlit; }

std::string EndOfFileWords() {
  const std::int16_t section = Ending.SectionNumber;
  if (section == kSectionPalette) return "the archive ends inside its palette";
  if (ReadingWorkFile(section)) return "a work file ends too soon";
  if (Conversion.ImagesDone <= 0) return "the archive ends before its first image";
  return "the archive ends inside image " + NumberText(Conversion.ImagesDone);
}

std::string PlainWords(std::uint8_t code) {
  switch (code) {
    case kErrFileNotFound: return "no such file";
    case kErrPathNotFound: return "no such directory";
    case kErrTooManyOpenFiles: return "too many open files";
    case kErrAccessDenied: return "permission denied";
    case kErrInvalidDrive: return "no such drive";
    case kErrNoMoreFiles: return "no more matching files";
    case kErrSlotNotOpen: return "a file was closed that was not open";
    case kErrTextCut: return "a name or line is longer than the program can hold";
    case kErrNotOpenForWriting: return "a file was written that was not open for writing";
    case kErrNotOpenForReading: return "a file was read that was not open for reading";
    case kErrEndOfFile: return EndOfFileWords();
    case kErrSlotInUse: return "a file was opened twice";
    case kErrShortWrite: return "no space left on the disk";
    default: return "a file operation failed";
  }
}

}  // namespace

std::string FailureWords(std::uint8_t code) { return PlainWords(code) + " (error " + NumberText(code) + ")"; }

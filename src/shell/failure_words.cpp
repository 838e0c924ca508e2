#include "shell/failure_words.h"

#include "files/error_code.h"
#include "files/file_slots.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

namespace {

// The file that ended is the one the short read was of: the stage number
// cannot tell, since the archive's entry and header reads set none of their
// own and show the stage before them (a picture row encoded, an image
// copied onto a canvas, which read work files).
std::string EndOfFileWords() {
  if (SlotEndOfFileWasWorkFile()) return "a work file ends too soon";
  if (Ending.SectionNumber == kSectionPalette) return "the archive ends inside its palette";
  if (Conversion.ImagesDone <= 0) return "the archive ends before its first image";
  return "the archive ends inside image " + NumberText(Conversion.ImagesDone);
}

std::string PlainWords(std::uint8_t code) {
  switch (code) {
    case kErrFileNotFound: return "no such file";
    case kErrPathNotFound: return "no such directory";
    case kErrTooManyOpenFiles: return "too many open files";
    case kErrNotEnoughMemory: return "not enough memory";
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

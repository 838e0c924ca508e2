/*
 * Asks the user what to extract and turns the answer into the range of images the conversion
 * walks. AskSetsQuestion runs before the layout is resolved and so works from the raw EntryCount;
 * AskOneOrAll needs the resolved ImageTableStart and the set's ImageCount. By clearing
 * AskAboutSets, the first question also keeps the second from being asked.
 */
#include "extract/conversion_questions.h"

#include <cstdlib>

#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "terminal/cp437.h"

namespace {

constexpr int kReplyLength = 79;

// With OddPairState set, positions 140 and 184 have no table entry, so later entries lie one or
// two places earlier.
std::int32_t EmptyPositionsBelow(std::int32_t position) {
  if (SetSettings.OddPairState == 0) return 0;
  return (position > 140 ? 1 : 0) + (position > 184 ? 1 : 0);
}

void RefuseNumber() {
  ClearScreen();
  EndLineIndented();
  PrintText("That number is not in the specified range.");
  WaitForKey();
}

}  // namespace

// Upper-cased as the host product shows it, and drawn as every name on the
// screen is: a UTF-8 character as its code page 437 glyph, else "?".
std::string ShownArchiveName() {
  std::string name = Frontend.ArchiveName;
  // Only ASCII letters change; the bytes of longer UTF-8 characters are all above 127.
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Utf8ToCp437(name);
}

bool AskSetsQuestion() {
  Frontend.AskAboutSets = 0;
  // The first entry is the palette's, not a set: 9 entries are 8 sets, shown as 40 when WallNumber
  // is set.
  std::int16_t sets = static_cast<std::int16_t>(ArchiveLayout.EntryCount - 1);
  if (SetSettings.WallNumber > 0) sets = static_cast<std::int16_t>(sets * 5);
  ClearScreen();
  EndLineIndented();
  PrintText(ShownArchiveName() + " contains " + NumberText(sets) + " image sets..");
  EndLine();
  EndLineIndented();
  PrintText("By default, NEVRATH will extract images from all of these sets.");
  EndLine();
  IndentCursor();
  PrintText("Are you sure you wish to continue?");
  return AskYesNo().text == "y";
}

bool ParseImageNumber(const std::string& reply, std::int16_t& value) {
  const bool negative = !reply.empty() && reply[0] == '-';
  const std::size_t digits = reply.size() - (negative ? 1 : 0);
  // At most five digits keep the sum below 100000, so it cannot overflow before the test against
  // 32767. An empty reply or a lone "-" fails here, with value left unchanged.
  if (digits < 1 || digits > 5) return false;
  std::int32_t number = 0;
  for (std::size_t n = negative ? 1 : 0; n < reply.size(); ++n) {
    if (reply[n] < '0' || reply[n] > '9') return false;
    number = number * 10 + (reply[n] - '0');
  }
  if (number > 32767) return false;
  value = static_cast<std::int16_t>(negative ? -number : number);
  return true;
}

ImageChoice AskOneOrAll() {
  const std::int16_t shown = Conversion.ImageCount;
  ClearScreen();
  EndLineIndented();
  PrintText(ShownArchiveName() + " contains " + NumberText(shown) + " images.");
  EndLine();
  EndLineIndented();
  PrintText("Would you like to extract only (O)ne image or (A)ll of them?");
  EndLine();
  EndLineIndented();
  PrintText("Press <O> for one image, or <A> for all.");
  EndLine();
  const KeyEvent key = WaitForKeyLower();
  if (key.text == "a") return ImageChoice::All;
  EndLineIndented();
  if (key.text != "o") return ImageChoice::Declined;
  PrintText("Which image would you like? (1 to " + NumberText(shown) + ") ");

  // Keys typed ahead must not become part of the number.
  DiscardWaitingKeys();
  const std::string reply = ReadLineInput(kReplyLength);
  std::int16_t number = 0;
  if (!ParseImageNumber(reply, number)) {
    RefuseNumber();
    return ImageChoice::Declined;
  }
  Conversion.PictureNumber = static_cast<std::int16_t>(number - 1);
  // The sign plays no part in choosing the image: -3 picks image 3.
  const std::int32_t k = std::abs(std::int32_t{number});
  if (k == 0 || k > shown) {
    RefuseNumber();
    return ImageChoice::Declined;
  }
  const std::uint32_t table = ArchiveLayout.ImageTableStart;
  if (SetSettings.PairFlag == 0) {
    Conversion.ImageIndex = static_cast<std::int16_t>(k - 1);
    Conversion.ImageEnd = static_cast<std::int16_t>(k);
    Conversion.NextImageEntry = table + 4u * static_cast<std::uint32_t>(k - 1);
  } else {
    // Here k counts pairs, which fill positions 2k-1 and 2k. With OddPairState set, pair 71 starts
    // at position 141: ImageIndex is 140, ImageEnd 142, and one empty position below makes it
    // table entry 139, at table + 556.
    const std::int32_t first = 2 * k - 1;
    Conversion.ImageIndex = static_cast<std::int16_t>(2 * k - 2);
    Conversion.ImageEnd = static_cast<std::int16_t>(2 * k);
    Conversion.NextImageEntry =
        table + 4u * static_cast<std::uint32_t>(2 * k - 2 - EmptyPositionsBelow(first));
  }
  // ConvertSet tests SheetMode after this question, so clearing it here keeps a sheet page from
  // being started for the one image.
  SetSettings.SheetMode = 0;
  if (SetSettings.PairFlag == 0 && SetSettings.WindowFlag == 0 && SetSettings.CentredFlag == 0) {
    SetSettings.FullScreen = 0;
  }
  return ImageChoice::One;
}

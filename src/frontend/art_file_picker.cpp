#include "frontend/art_file_picker.h"

#include <algorithm>
#include <cstdint>

#include "files/error_code.h"
#include "frontend/art_list.h"
#include "frontend/list_names.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/list_selection.h"
#include "shell/path_display.h"
#include "shell/settings.h"
#include "terminal/cp437.h"

namespace {

constexpr int kPageSize = 100;
constexpr int kColumnRows = 20;
constexpr int kColumns = 5;
constexpr int kFirstListRow = 2;
constexpr int kLastListRow = kFirstListRow + kColumnRows - 1;
constexpr int kFirstCellColumn = 2;
constexpr int kColumnStep = 16;
constexpr int kCellWidth = 12;
constexpr int kBottomRow = 23;
constexpr int kSelectedNameColumn = 16;
constexpr int kPageNumberColumn = 62;
constexpr char kBlock = '\xDB';  // the full block of code page 437

constexpr int kColourFrame = 28;
constexpr int kColourHeading = 12;
constexpr int kColourEntry = 64;
constexpr int kColourHighlight = 63;

const std::string kHeading = "Imported art (*.tlb) files in ";

int CellRow(int index) { return index % kColumnRows + kFirstListRow; }
int CellColumn(int index) { return (index - Frontend.FirstOnPage) / kColumnRows * kColumnStep + kFirstCellColumn; }

// A name as the screen shows it: its glyphs, cut to the cell.
std::string CellText(const std::string& name) {
  std::string text = Utf8ToCp437(name);
  if (static_cast<int>(text.size()) > kCellWidth) text.resize(kCellWidth);
  return text;
}

std::string PaddedCellText(const std::string& name) {
  std::string text = CellText(name);
  text.resize(kCellWidth, ' ');
  return text;
}

// The heading's directory: whole while the heading stays on the top row;
// a longer one takes the short form in the 30 cells before the page number,
// so nothing wraps over the frame and the list.
std::string HeadingDirectory() {
  const std::string text = Utf8ToCp437(Dirs.InputDirectory);
  const int room = 80 - kFirstCellColumn - static_cast<int>(kHeading.size());  // to column 79
  if (static_cast<int>(text.size()) <= room) return text;
  return ShortPathText(text);
}

void DrawFrame() {
  SetTextColour(kColourFrame);
  const std::string full_row(80, kBlock);
  const std::string side_row = std::string(1, kBlock) + std::string(78, ' ') + std::string(1, kBlock);
  MoveCursor(0, 0);
  PrintText(full_row);
  for (int row = 1; row < kBottomRow; ++row) {
    MoveCursor(row, 0);
    PrintText(side_row);
  }
  MoveCursor(kBottomRow, 0);
  PrintText(full_row);
}

void DrawPage() {
  ClearScreen();
  DrawFrame();
  SetTextColour(kColourHeading);
  MoveCursor(0, 2);
  PrintText(kHeading + HeadingDirectory());
  MoveCursor(kBottomRow, 2);
  PrintText("Selected file=");
  MoveCursor(0, kPageNumberColumn);
  PrintText("Page: " + NumberText(static_cast<std::int16_t>(Frontend.FirstOnPage / kPageSize + 1)) + " of " +
            NumberText(static_cast<std::int16_t>(Frontend.LastIndex / kPageSize + 1)));

  // One seek to the page's first name, then the names in sequence.
  SetTextColour(kColourEntry);
  SeekArtListEntry(Frontend.FirstOnPage);
  for (int column = 0; column < kColumns; ++column) {
    for (int row = kFirstListRow; row <= kLastListRow; ++row) {
      MoveCursor(row, column * kColumnStep + kFirstCellColumn);
      const std::string name = ReadListName(kArtListSlot);
      if (ErrorCode != 0) return;  // the end of the list
      PrintText(CellText(name));
    }
  }
}

// The selection line holds the whole name up to the frame's corner, so long
// names that share their first 12 characters can be told apart; the frame is
// put back behind it, so a shorter name covers a longer one.
void ShowSelectedName(const std::string& name) {
  constexpr int kRoom = 80 - 1 - kSelectedNameColumn;  // columns 16 to 78
  std::string text = Utf8ToCp437(name);
  if (static_cast<int>(text.size()) > kRoom) text.resize(kRoom);
  if (static_cast<int>(text.size()) < kCellWidth) text.resize(kCellWidth, ' ');
  SetTextColour(kColourHeading);
  MoveCursor(kBottomRow, kSelectedNameColumn);
  PrintText(text);
  SetTextColour(kColourFrame);
  PrintText(std::string(kRoom - text.size(), kBlock));
}

void DrawCell(int index, const std::string& name, int colour) {
  SetTextColour(colour);
  MoveCursor(CellRow(index), CellColumn(index));
  PrintText(PaddedCellText(name));
  MoveCursor(CellRow(index), CellColumn(index));
}

// The entry under a screen cell of the current page, or -1 for the frame,
// the gaps between the columns and the empty cells of the last page.
int EntryAtCell(int row, int column) {
  const int c = column - kFirstCellColumn;
  if (row < kFirstListRow || row > kLastListRow || c < 0 || c % kColumnStep >= kCellWidth) return -1;
  const int entry = c / kColumnStep * kColumnRows + (row - kFirstListRow) + Frontend.FirstOnPage;
  return entry <= Frontend.LastIndex ? entry : -1;
}

// Waits for a key or a left click. A click on a name selects that entry and
// reads as Enter; a click anywhere else is ignored.
KeyEvent WaitForKeyOrClick(std::string& selected_name) {
  for (;;) {
    const MouseStatus mouse = MouseRead();
    KeyEvent key = PollKey();
    if (mouse.buttons == 1) {
      WaitMouseRelease();
      const MouseStatus release = MouseRead();
      const int entry = EntryAtCell(release.y / 8, release.x / 8);
      if (entry >= 0) {
        Frontend.SelectedIndex = static_cast<std::int16_t>(entry);
        selected_name = ReadArtListEntry(entry);
        key = MakeKey(kKeyEnter);
      }
    }
    if (!key.Empty()) return key;
    IdleWait();
  }
}

enum class PickerState { Stay, NewPage, Done };

// One pass of the selection loop: shows the highlight, takes one key or
// click and applies it.
PickerState SelectOnce(std::string& result) {
  const int shown = Frontend.SelectedIndex;
  const std::string shown_name = ReadArtListEntry(shown);
  MouseHide();
  ShowSelectedName(shown_name);
  DrawCell(shown, shown_name, kColourHighlight);
  MouseShow();
  std::string chosen_name = shown_name;
  const KeyEvent key = WaitForKeyOrClick(chosen_name);
  MouseHide();
  DrawCell(shown, shown_name, kColourEntry);
  MouseShow();

  const int code = PickerKeyCode(key);
  int index = Frontend.SelectedIndex;
  switch (code) {
    case kKeyEsc:
      result.clear();
      ClearScreen();
      return PickerState::Done;
    case kKeyEnter:
      ClearScreen();
      SetTextColour(kColourHighlight);
      result = chosen_name;
      return PickerState::Done;
    case kScanPageUp: index -= kPageSize; break;
    case kScanPageDown: index += kPageSize; break;
    case kScanLeft: index -= kColumnRows; break;
    case kScanRight: index += kColumnRows; break;
    default: break;
  }
  index = std::clamp(index, 0, static_cast<int>(Frontend.LastIndex));
  Frontend.SelectedIndex = MoveListSelection(code, static_cast<std::int16_t>(index), Frontend.LastIndex);

  // Home and End can jump several pages: the page is the one that holds the
  // selected entry.
  if (Frontend.SelectedIndex < Frontend.FirstOnPage || Frontend.SelectedIndex > Frontend.FirstOnPage + kPageSize - 1) {
    Frontend.FirstOnPage = static_cast<std::int16_t>(Frontend.SelectedIndex / kPageSize * kPageSize);
    return PickerState::NewPage;
  }
  return PickerState::Stay;
}

}  // namespace

int PickerKeyCode(const KeyEvent& key) {
  const int code = key.Code();
  if (code != kKeyEnter && code != kKeyEsc && key.extended == 0) return 0;
  return code;
}

std::string ArtFilePicker() {
  if (!BuildArtList("*.tlb", kListModePicker)) return std::string();
  Frontend.FirstOnPage = 0;
  Frontend.SelectedIndex = 0;
  std::string result;
  PickerState state = PickerState::NewPage;
  while (state != PickerState::Done) {
    DrawPage();
    MouseShow();
    do {
      state = SelectOnce(result);
    } while (state == PickerState::Stay);
    MouseHide();
  }
  return result;
}

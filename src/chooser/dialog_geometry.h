#pragma once

// Where the Change Directory dialog's parts lie on the 80 x 25 screen. The
// frame, the entry page, the Path field and the pointer's hit-testing all
// read this one description.
namespace dialog {

// The frame: a double line around rows 3 to 20, columns 15 to 64.
inline constexpr int kTopRow = 3;
inline constexpr int kBottomRow = 20;
inline constexpr int kLeftColumn = 15;
inline constexpr int kInnerColumns = 48;  // between the two vertical lines
// The close box "[■]" on the top edge; its square.
inline constexpr int kCloseBoxColumn = 18;

// The middle cells of a frame row: columns 18 to 48.
inline constexpr int kMiddleColumn = 18;
inline constexpr int kMiddleWidth = 31;

// The Path label and its field.
inline constexpr int kPathLabelRow = 5;
inline constexpr int kPathFieldRow = 6;
inline constexpr int kPathFieldColumn = 19;
inline constexpr int kPathFieldWidth = 30;
inline constexpr int kListLabelRow = 8;

// The entry page: two columns of 10 cells of 13 characters.
inline constexpr int kFirstListRow = 9;
inline constexpr int kListRows = 10;
inline constexpr int kLastListRow = kFirstListRow + kListRows - 1;
inline constexpr int kLeftCellColumn = 19;
inline constexpr int kRightCellColumn = 35;
inline constexpr int kListDividerColumn = 33;  // the thin line between them
inline constexpr int kCellWidth = 13;

// The scroll bar: arrows at columns 18 and 48, the thumb from column 19.
inline constexpr int kScrollBarRow = 19;
inline constexpr int kScrollBarFirstColumn = 18;
inline constexpr int kScrollBarLastColumn = 48;
inline constexpr int kThumbFirstColumn = 19;

// The buttons: a label of 9 cells from column 52 and its shadow, on rows 5
// (OK), 8 (Drives) and 11 (Cancel).
inline constexpr int kButtonColumn = 52;
inline constexpr int kButtonWidth = 9;
inline constexpr int kOkRow = 5;
inline constexpr int kDrivesRow = 8;
inline constexpr int kCancelRow = 11;

}  // namespace dialog

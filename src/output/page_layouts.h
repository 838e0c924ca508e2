#pragma once
#include <cstdint>

// The page layouts: how the decoded images of a set become pictures, and
// where each image lies on its page's canvas.
enum class Layout { OwnSize, Sheet, SplitSheet, WallPage, SpriteViews, Pair, Window, Centred };

// The layout that the current set settings select for the next picture.
Layout CurrentLayout();

// The page being composed.
struct PageRecord {
  std::int32_t Width = 0;       // of the finished page
  std::int32_t Height = 0;      // of the finished page
  std::int32_t LowestBand = 0;  // split sheet: largest band any image of the set occupies
};
extern PageRecord Page;

inline constexpr std::int32_t kScreenWidth = 320;
inline constexpr std::int32_t kScreenHeight = 200;
inline constexpr std::int32_t kPairCanvasWidth = 104;
inline constexpr std::int32_t kPairCanvasHeight = 48;
inline constexpr std::int32_t kPairCanvasBytes = kPairCanvasWidth * kPairCanvasHeight;
inline constexpr std::int32_t kSpriteCanvasHeight = 96;

// Begins a sheet, split-sheet or wall page: "Extracting" (and " wall #n"),
// and the canvas, made only once per archive for sheets.
void StartPage();
// The sprite canvas: 96 rows of 320, black but for three frames of colour 255.
void PrepareSpriteCanvas();
// Where the image just decoded lies on its layout's canvas (a canvas height
// of 0: as high as the file), and the page's size with it recorded in Page.
// Touches no file: the listing reads the sizes from it too.
struct PagePlacement {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t CanvasWidth = 0;  // 0: the layout has no canvas
  std::int32_t CanvasHeight = 0;
};
PagePlacement PlaceOnPage(Layout layout);
// Copies the image just decoded to its place in the layout's canvas, open as
// the output file, and records the page's size. An image whose place lies off
// its canvas is not copied; the files are closed all the same.
void PlaceImage(Layout layout);

void ResetPage();

#pragma once

// How the screen's block and shade characters are drawn so that they are
// solid in every font and locale. A terminal font's full block rarely fills
// its cell (a dark line stays under each row), and a locale without the
// glyphs would show a stand-in ("#"): a full block is drawn as a blank in
// reversed colours everywhere; half blocks, the small square and the shades
// as themselves where the locale has them, else as their nearest solid form.
enum class BlockDrawing {
  NotABlock,     // any other character: drawn as usual
  Glyph,         // the character itself
  ReversedBlank, // a blank in reversed colours: the whole cell in the foreground colour
  Blank,         // the whole cell in the background colour
  Board,         // the terminal's own light shade (its line-drawing set)
  CheckerBoard,  // the terminal's own checker board (its line-drawing set)
};

// The terminal's means: whether the locale draws the character (UTF-8 and one
// cell wide) and which shades its line-drawing set holds.
struct BlockMeans {
  bool locale_draws_it = false;
  bool has_board = false;
  bool has_checker_board = false;
};

BlockDrawing DrawBlockAs(char32_t c, const BlockMeans& means);

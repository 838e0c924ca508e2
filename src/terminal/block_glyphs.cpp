#include "terminal/block_glyphs.h"

BlockDrawing DrawBlockAs(char32_t c, const BlockMeans& means) {
  switch (c) {
    case U'\u2588':  // full block
      return BlockDrawing::ReversedBlank;
    case U'\u2580': case U'\u2584': case U'\u258C': case U'\u2590':  // half blocks
    case U'\u25A0':                                                  // small square
      return means.locale_draws_it ? BlockDrawing::Glyph : BlockDrawing::ReversedBlank;
    case U'\u2591':  // light shade
      if (means.locale_draws_it) return BlockDrawing::Glyph;
      if (means.has_board) return BlockDrawing::Board;
      return means.has_checker_board ? BlockDrawing::CheckerBoard : BlockDrawing::Blank;
    case U'\u2592':  // medium shade: a blank where nothing draws it, so the thumb
                     // (the small square, solid) still shows on its track
      if (means.locale_draws_it) return BlockDrawing::Glyph;
      return means.has_checker_board ? BlockDrawing::CheckerBoard : BlockDrawing::Blank;
    case U'\u2593':  // dark shade
      if (means.locale_draws_it) return BlockDrawing::Glyph;
      return means.has_checker_board ? BlockDrawing::CheckerBoard : BlockDrawing::ReversedBlank;
    default:
      return BlockDrawing::NotABlock;
  }
}

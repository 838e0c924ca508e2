#include "preview/terminal_picture.h"

#include <chafa.h>

namespace {

ChafaCanvasMode CanvasMode(TerminalColours colours) {
  switch (colours) {
    case TerminalColours::Direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case TerminalColours::TwoFiftySix: return CHAFA_CANVAS_MODE_INDEXED_240;
    case TerminalColours::Sixteen: break;
  }
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

ChafaPixelMode PixelMode(DrawingMode mode) {
  switch (mode) {
    case DrawingMode::Sixel: return CHAFA_PIXEL_MODE_SIXELS;
    case DrawingMode::Kitty: return CHAFA_PIXEL_MODE_KITTY;
    case DrawingMode::Iterm2: return CHAFA_PIXEL_MODE_ITERM2;
    case DrawingMode::Symbols: break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

}  // namespace

std::string DrawPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                        const ShowGeometry& geometry, DrawingMode mode, TerminalColours colours) {
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, geometry.Columns, geometry.Rows);
  chafa_canvas_config_set_cell_geometry(config, geometry.CellWidth, geometry.CellHeight);
  chafa_canvas_config_set_symbol_map(config, symbols);
  // Graphics carry their own colours; symbols use what the terminal offers.
  chafa_canvas_config_set_canvas_mode(config,
                                      mode == DrawingMode::Symbols ? CanvasMode(colours) : CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, PixelMode(mode));
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba, width, height, width * 4);
  // The fallback description holds every sequence the modes use, in their
  // common forms; which mode to use was decided from the terminal's answers.
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(canvas, info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_symbol_map_unref(symbols);
  return bytes;
}

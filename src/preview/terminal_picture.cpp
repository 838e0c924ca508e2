/*
 * Turns a picture into terminal output through libchafa, which is loaded at run time. The first
 * call of TerminalPicturesCanBeDrawn or DrawPicture makes Library load it and look up its
 * functions, and the outcome, good or bad, is kept for the rest of the run. DrawPicture then sets
 * up symbols, configuration and canvas in that order, prints the canvas and copies out the bytes.
 */
#include "preview/terminal_picture.h"

#include <chafa.h>

#include "terminal/shared_library.h"

namespace {

// libchafa's functions this file calls, found in the library once it is
// loaded (with glib's, which it pulls in).
struct PictureLibrary {
  // decltype only takes each function's type from the header, so naming it here creates no
  // link-time need for the library.
  decltype(&chafa_symbol_map_new) symbol_map_new;
  decltype(&chafa_symbol_map_add_by_tags) symbol_map_add_by_tags;
  decltype(&chafa_symbol_map_unref) symbol_map_unref;
  decltype(&chafa_canvas_config_new) canvas_config_new;
  decltype(&chafa_canvas_config_set_geometry) canvas_config_set_geometry;
  decltype(&chafa_canvas_config_set_cell_geometry) canvas_config_set_cell_geometry;
  decltype(&chafa_canvas_config_set_symbol_map) canvas_config_set_symbol_map;
  decltype(&chafa_canvas_config_set_canvas_mode) canvas_config_set_canvas_mode;
  decltype(&chafa_canvas_config_set_pixel_mode) canvas_config_set_pixel_mode;
  decltype(&chafa_canvas_config_unref) canvas_config_unref;
  decltype(&chafa_canvas_new) canvas_new;
  decltype(&chafa_canvas_draw_all_pixels) canvas_draw_all_pixels;
  decltype(&chafa_canvas_print) canvas_print;
  decltype(&chafa_canvas_unref) canvas_unref;
  decltype(&chafa_term_db_get_default) term_db_get_default;
  decltype(&chafa_term_db_get_fallback_info) term_db_get_fallback_info;
  decltype(&chafa_term_info_unref) term_info_unref;
  decltype(&g_string_free) string_free;
};

// When tried is set and ready is not, the load failed for good; calls may then be filled only in
// part and must not be used.
struct LoadedLibrary {
  bool tried = false;
  bool ready = false;
  std::string why;
  PictureLibrary calls{};
};

// Function is deduced from the member passed in and the address is cast to it, so the compiler
// cannot notice a name paired with the wrong member.
template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string& why) {
  function = reinterpret_cast<Function>(SharedLibraryFunction(library, name, why));
  return function != nullptr;
}

LoadedLibrary& Library() {
  static LoadedLibrary loaded;
  if (loaded.tried) return loaded;
  // Marked before loading, so that a failure is remembered too and later pictures do not search
  // for the library again.
  loaded.tried = true;
  void* library = LoadSharedLibrary(kTerminalPictureLibrary, loaded.why);
  if (library == nullptr) return loaded;
  PictureLibrary& c = loaded.calls;
  std::string& why = loaded.why;
  // The chain stops at the first function not found, so no later lookup can replace its reason in
  // why, and the members after it stay null.
  loaded.ready = Find(library, "chafa_symbol_map_new", c.symbol_map_new, why) &&
                 Find(library, "chafa_symbol_map_add_by_tags", c.symbol_map_add_by_tags, why) &&
                 Find(library, "chafa_symbol_map_unref", c.symbol_map_unref, why) &&
                 Find(library, "chafa_canvas_config_new", c.canvas_config_new, why) &&
                 Find(library, "chafa_canvas_config_set_geometry", c.canvas_config_set_geometry, why) &&
                 Find(library, "chafa_canvas_config_set_cell_geometry", c.canvas_config_set_cell_geometry, why) &&
                 Find(library, "chafa_canvas_config_set_symbol_map", c.canvas_config_set_symbol_map, why) &&
                 Find(library, "chafa_canvas_config_set_canvas_mode", c.canvas_config_set_canvas_mode, why) &&
                 Find(library, "chafa_canvas_config_set_pixel_mode", c.canvas_config_set_pixel_mode, why) &&
                 Find(library, "chafa_canvas_config_unref", c.canvas_config_unref, why) &&
                 Find(library, "chafa_canvas_new", c.canvas_new, why) &&
                 Find(library, "chafa_canvas_draw_all_pixels", c.canvas_draw_all_pixels, why) &&
                 Find(library, "chafa_canvas_print", c.canvas_print, why) &&
                 Find(library, "chafa_canvas_unref", c.canvas_unref, why) &&
                 Find(library, "chafa_term_db_get_default", c.term_db_get_default, why) &&
                 Find(library, "chafa_term_db_get_fallback_info", c.term_db_get_fallback_info, why) &&
                 Find(library, "chafa_term_info_unref", c.term_info_unref, why) &&
                 Find(library, "g_string_free", c.string_free, why);
  return loaded;
}

ChafaCanvasMode CanvasMode(TerminalColours colours) {
  switch (colours) {
    case TerminalColours::Direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 240 colours are palette entries 16 to 255; the first 16 are left out because terminal
    // themes often redefine them.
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

bool TerminalPicturesCanBeDrawn(std::string& why) {
  const LoadedLibrary& loaded = Library();
  if (!loaded.ready) why = loaded.why;
  return loaded.ready;
}

// rgba holds height rows of width * 4 bytes without padding; geometry counts cells, while width
// and height count pixels.
std::string DrawPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                        const ShowGeometry& geometry, DrawingMode mode, TerminalColours colours) {
  const LoadedLibrary& loaded = Library();
  if (!loaded.ready) return "";  // the run was told so before its first picture
  const PictureLibrary& c = loaded.calls;
  ChafaSymbolMap* symbols = c.symbol_map_new();
  c.symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  ChafaCanvasConfig* config = c.canvas_config_new();
  c.canvas_config_set_geometry(config, geometry.Columns, geometry.Rows);
  c.canvas_config_set_cell_geometry(config, geometry.CellWidth, geometry.CellHeight);
  c.canvas_config_set_symbol_map(config, symbols);
  // Graphics carry their own colours; symbols use what the terminal offers.
  c.canvas_config_set_canvas_mode(config, mode == DrawingMode::Symbols ? CanvasMode(colours) : CHAFA_CANVAS_MODE_TRUECOLOR);
  c.canvas_config_set_pixel_mode(config, PixelMode(mode));
  // The canvas takes the configuration as it stands now, so every setting has to come before this.
  ChafaCanvas* canvas = c.canvas_new(config);
  // Unassociated, because ReadScaledPage averages colour over opaque pixels alone and does not
  // multiply it by alpha. The pixels are stretched over the canvas, which is how a 320 x 200 page
  // comes out at 4:3 on 80 x 30 cells of 8 x 16.
  c.canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba, width, height, width * 4);
  // The fallback description holds every sequence the modes use, in their
  // common forms; which mode to use was decided from the terminal's answers.
  ChafaTermInfo* info = c.term_db_get_fallback_info(c.term_db_get_default());
  GString* printed = c.canvas_print(canvas, info);
  // Copied by length before the string is freed, since TRUE frees its characters along with it.
  std::string bytes(printed->str, printed->len);
  c.string_free(printed, TRUE);
  // The default terminal database belongs to libchafa and is not released; the info taken from it
  // is.
  c.term_info_unref(info);
  c.canvas_unref(canvas);
  c.canvas_config_unref(config);
  c.symbol_map_unref(symbols);
  return bytes;
}

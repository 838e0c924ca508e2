/*
 * Names become one-byte code page 437 text before the cut, so columns counts glyphs, not UTF-8
 * bytes.
 */
#include "preview/label_font.h"

#include "terminal/cp437.h"

std::string LabelText(const std::string& name, int columns) {
  std::string text = Utf8ToCp437(name);
  if (columns < 1) return std::string();
  if (static_cast<int>(text.size()) > columns) {
    text.resize(static_cast<std::size_t>(columns));
    text.back() = '~';
  }
  return text;
}

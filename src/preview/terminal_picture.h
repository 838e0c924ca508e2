#pragma once
#include <cstdint>
#include <string>

#include "preview/show_geometry.h"

// The bytes that draw RGBA pixels in the terminal, made by libchafa: for
// symbols, the geometry's rows of Unicode block symbols in the terminal's
// colours, separated by newlines (a transparent cell is left in the
// terminal's background); for graphics, one sixel, kitty or iTerm2 image
// of the geometry's cells. libchafa only computes: nothing here touches the
// terminal, so the floors' rule holds and the drawing can be tested as text.
std::string DrawPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                        const ShowGeometry& geometry, DrawingMode mode, TerminalColours colours);

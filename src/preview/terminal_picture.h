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
// The library that draws them, loaded when it is first needed: only a run
// that shows pictures in the terminal loads it.
inline constexpr const char* kTerminalPictureLibrary = "libchafa.so.0";
// Whether it is loaded with every function used here; else why not. A run
// that draws asks first: DrawPicture draws nothing without it.
bool TerminalPicturesCanBeDrawn(std::string& why);

std::string DrawPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                        const ShowGeometry& geometry, DrawingMode mode, TerminalColours colours);

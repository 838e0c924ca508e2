#pragma once
#include <cstdint>
#include <string>

// The questions of an interactive conversion.

// The archive name as the questions show it: a to z raised.
std::string ShownArchiveName();

// Multi-set files: "... contains n image sets.." and the yes/no question.
// Clears AskAboutSets. True when the user answered "y".
bool AskSetsQuestion();

enum class ImageChoice { All, One, Declined };
// Single-set files with more than one image: all images, or one by number.
// For an accepted number, sets the walk (ImageIndex, ImageEnd, the next
// image entry, PictureNumber) and the settings of a one-image picture. A
// refused number shows "That number is not in the specified range." and
// waits for a key; the result is then Declined.
ImageChoice AskOneOrAll();

// The reply rule: 1 to 5 digits, or "-" and 1 to 5 digits, within -32767
// to 32767. Sets value and returns true for a valid reply.
bool ParseImageNumber(const std::string& reply, std::int16_t& value);

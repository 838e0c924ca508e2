/*
 * Formats 16-bit numbers in a padded field or trimmed.
 */
#include <cstdlib>

#include "shell/console.h"

std::string NumberField(std::int16_t value) {
  // Widened first, because 32768, the magnitude of -32768, does not fit in 16 bits.
  int magnitude = std::abs(static_cast<int>(value));
  std::string field = (value < 0 ? "-" : " ") + std::to_string(magnitude);
  // Pads on the left: 42 becomes five spaces and "42".
  if (field.size() < 7) field.insert(0, 7 - field.size(), ' ');
  return field;
}

std::string NumberText(std::int16_t value) { return TrimText(NumberField(value)); }

std::string TrimText(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

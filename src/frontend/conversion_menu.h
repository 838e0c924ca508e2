#pragma once
#include <string>

// The screen behind the main menu's first choice.
void ConversionMenu();
// Builds the batch art list for a pattern (no directory part) and converts
// every listed archive without questions. False when nothing matched (the
// no-files message has been shown).
bool ConvertAllListed(const std::string& pattern);
// Converts every name of the batch art list open in slot 3, in list order,
// then closes the list.
void ConvertListedArchives();

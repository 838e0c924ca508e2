#pragma once
#include <string>

#include "terminal/key_event.h"

// Lists the archives of the input directory ("*.tlb", picker list) as pages
// of 100 names in five columns of 20 and lets the user choose one with the
// keys or the mouse. Returns the chosen name whole, or "" after Esc or when
// nothing was found. The art list stays open in slot 3 for the caller to
// close.
std::string ArtFilePicker();

// The key's character code; an ordinary key other than Enter and Esc gives
// 0, so letters and digits do nothing in the picker.
int PickerKeyCode(const KeyEvent& key);

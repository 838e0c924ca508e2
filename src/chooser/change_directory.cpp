#include "chooser/change_directory.h"

// Placeholder until the Change Directory dialog lands.
void ChangeInputDirectory() {}
void ResetChooserState() {}

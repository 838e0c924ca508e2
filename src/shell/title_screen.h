#pragma once

// The program's title at the top of the main menu and the conversion menu,
// in the current colour.
void ShowTitle();

#pragma once
#include <string>

// The name of the next picture of the current archive, formed from the
// archive's base name and the picture number. Advances PictureNumber (and the
// wall number of a wall set) where the name carries a number.
std::string FormOutputName();

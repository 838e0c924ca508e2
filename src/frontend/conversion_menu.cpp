#include "frontend/conversion_menu.h"

// Placeholder until the conversion front end lands.
void ConversionMenu() {}
void ConvertAllListed(const std::string&) {}

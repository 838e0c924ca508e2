#include "extract/convert_archive.h"

// Placeholder until the conversion engine lands.
void ConvertArchive() {}
void ResetConversionState() {}

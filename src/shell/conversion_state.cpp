/*
 * Defines the four shared conversion records and puts them all back to their default values in one
 * call.
 */
#include "shell/conversion_state.h"

SetSettingsRecord SetSettings;
ArchiveLayoutRecord ArchiveLayout;
ImageHeaderRecord ImageHeader;
ConversionRecord Conversion;

void ResetConversionRecords() {
  SetSettings = SetSettingsRecord{};
  ArchiveLayout = ArchiveLayoutRecord{};
  ImageHeader = ImageHeaderRecord{};
  Conversion = ConversionRecord{};
}

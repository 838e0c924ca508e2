#pragma once
#include <string>
#include <vector>

#include "listing/archive_walk.h"

// The listing as text: one JSON document (a list with one object per
// archive), or lines for a reader. Both are valid UTF-8 whatever bytes the
// names hold: a name's invalid bytes show as U+FFFD.
std::string ListingAsJson(const std::vector<ArchiveListing>& archives);
std::string ListingAsText(const std::vector<ArchiveListing>& archives);

// The text with every invalid UTF-8 byte replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

#pragma once
#include <string>
#include <vector>

#include "pack/pack_options.h"

// `nevrath --pack ARCHIVE...`: each name or pattern is looked up as a
// conversion looks it up, and every archive it matches is packed from its
// edited pictures. One summary line per archive goes to standard output,
// one line per refusal to standard error. Returns the exit status: 0 when
// every archive was packed, 1 otherwise.
int PackArchives(const std::vector<std::string>& names, const PackOptions& options);

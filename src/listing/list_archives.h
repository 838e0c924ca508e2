#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The listing run: for each argument (an archive or a pattern, with an
// optional directory part, as for a conversion), every archive it names,
// what it holds and what converting it would write, on standard output as
// JSON or as lines. Archives that cannot be read, and arguments that name
// nothing, are told on standard error. Writes nothing anywhere. Returns the
// exit status: 0, or 1 when anything could not be listed.
int ListArchives(const std::vector<std::string>& arguments, bool json);

// The pictures converting the arguments' archives would write, as the
// listing finds them (an archive that cannot be read whole counts those
// found before its fault); prints and writes nothing, and leaves the input
// directory and the front end's record as they were.
std::int64_t CountListedPictures(const std::vector<std::string>& arguments);

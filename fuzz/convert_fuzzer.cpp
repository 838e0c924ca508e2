// Fuzz target: one archive converted without questions, as a command-line
// run converts it, in this process (convert_in_process.h), its directory on
// tmpfs. Input: the first byte picks the archive's name and with it the
// layout; the rest is the archive. A broken rule is a finding.
#include <cstddef>
#include <cstdint>

#include "convert_in_process.h"
#include "work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InProcessConversion run = ConvertInProcess(FuzzWorkDir(), data, size);
  if (!run.finding.empty()) FuzzFinding(run.finding);
  return 0;
}

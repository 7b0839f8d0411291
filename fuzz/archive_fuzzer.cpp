// Any bytes, as a STEP archive, a compressed STEP file and a compressed XML file, are unpacked and
// opened as a user's `convert` would, or are refused: never a crash, a hang, a sanitizer finding, a
// file written outside the private folder, or one left behind.
#include <cstdint>

#include "host/document/totals.h"
#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "private_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace pelorin;
  for (const char* name : {"input.stpa", "input.stpZ", "input.stpxZ"}) {
    fuzzing::RunInOwnFolder([&](const TemporaryDirectory& folder) {
      const Journal journal;
      const VRNDocument_var document = OpenFile(fuzzing::WriteInput(folder, name, data, size));
      if (document) CountContent(*document);
    });
  }
  return 0;
}

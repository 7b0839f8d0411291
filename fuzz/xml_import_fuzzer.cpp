// Any bytes, as an AP242 XML file, are opened and counted as a user's `convert` would, or are
// refused: never a crash, a hang, a sanitizer finding or a file left behind.
#include <cstdint>

#include "host/document/totals.h"
#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "private_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace pelorin;
  fuzzing::RunInOwnFolder([&](const TemporaryDirectory& folder) {
    const Journal journal;
    const VRNDocument_var document =
        OpenFile(fuzzing::WriteInput(folder, "input.stpx", data, size));
    if (document) CountContent(*document);
  });
  return 0;
}

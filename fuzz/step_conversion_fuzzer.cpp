// Any bytes are opened, measured and saved again as a user's `convert --validate` would, or are
// refused: never a crash, a hang or a sanitizer finding.
#include <cstdint>

#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/step/commands.h"
#include "host/step/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace pelorin;
  static const TemporaryDirectory kFolder;
  TheValidationSettings().level = ValidationSettings::kOn;
  const VRNUnicodeString input = kFolder.PathOf("input.stp");
  WriteWholeFile(input, {reinterpret_cast<const char*>(data), size});

  const VRNDocument_var document = OpenFile(input);
  if (!document) return 0;
  CountContent(*document);
  MeasureContent(*document);
  SaveDocument(*document, kFolder.PathOf("output.stp"));
  return 0;
}

// Any bytes are either refused with a VRNError, or give a model that writes and reads back whole.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "host/base/files.h"
#include "host/sdai/part21.h"
#include "host/sdai/sdai.h"

// Writes the input to a file, reads it with the dictionary of the edition found in it, writes the
// model out and reads that copy into a second model. The instance count and the header's name must
// survive the round trip. Both files are overwritten by the next run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace pelorin;
  static const TemporaryDirectory kFolder;
  const VRNUnicodeString input = kFolder.PathOf("input.stp");
  const VRNUnicodeString copy = kFolder.PathOf("copy.stp");
  WriteWholeFile(input, {reinterpret_cast<const char*>(data), size});

  StepEdition edition{};
  std::unique_ptr<SdaiModel> model;
  Part21Header header;
  try {
    edition = ReadPart21Edition(input);
    model = std::make_unique<SdaiModel>("input", InfoOf(edition).dictionary);
    header = ReadPart21(*model, input).header;
  } catch (const VRNError&) {
    return 0;
  }

  // From here on a VRNError is no longer caught: what was accepted once must also write and read
  // again.
  WritePart21(*model, copy, edition, header);
  SdaiModel again("copy", InfoOf(edition).dictionary);
  const Part21Header header_again = ReadPart21(again, copy).header;
  if (again.InstanceCount() != model->InstanceCount() || header_again.name != header.name)
    std::abort();
  return 0;
}

// Any bytes, as a native part, a native product and a .wvr file, are loaded, counted and saved as
// STEP as a user's `convert` would, or are refused: never a crash, a hang, a sanitizer finding or
// a file left behind. The input is the content that follows the file's header; it gets a header
// with the right checksum, so that the content is read rather than refused as damaged.
#include <cstdint>

#include "host/document/native/file_format.h"
#include "host/document/totals.h"
#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "private_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace pelorin;
  // A native file's signature, version and checksum; a seed that has them keeps only its content.
  constexpr std::string_view kSignature = "Pelorin\x1a";
  constexpr size_t kHeaderSize = kSignature.size() + 8;
  std::string_view content(reinterpret_cast<const char*>(data), size);
  if (content.starts_with(kSignature) && content.size() >= kHeaderSize) {
    content.remove_prefix(kHeaderSize);
  }
  const std::string file = SealNativeFile(content);

  for (const char* name : {"input.VRNPart", "input.VRNProduct", "input.wvr"}) {
    fuzzing::RunInOwnFolder([&](const TemporaryDirectory& folder) {
      const Journal journal;
      const VRNUnicodeString input = folder.PathOf(name);
      WriteWholeFile(input, file);
      const VRNDocument_var document = OpenFile(input);
      if (!document) return;
      CountContent(*document);
      SaveDocument(*document, folder.PathOf("output.stp"));
    });
  }
  return 0;
}

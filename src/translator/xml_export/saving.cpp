// Writing one output file, plain or compressed.
#include "host/base/compression.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/step/tools.h"
#include "translator/xml_export/writer_ps.h"

namespace pelorin {
namespace {

constexpr int kCompressionLevel = 5;

void WriteCompressed(std::string_view text, const VRNUnicodeString& target) {
  const TemporaryDirectory folder;
  const VRNUnicodeString plain = folder.PathOf(VRNSplitPath(target).name + ".stpx");
  WriteWholeFile(plain, text);
  VRNSysCompressFile(plain, target, kCompressionLevel);
}

}  // namespace

HRESULT VRNStepXMLWriterPS::Save(std::string_view directory, std::string_view file_name) {
  if (!active_) return S_FALSE;
  if (file_name_.empty()) file_name_ = file_name;
  const VRNIDOMElement header = service_->GetDocument().Root().FirstChild();
  if (const VRNIDOMElement name = header.FirstChild(); name.TagName() == "Name") {
    name.AppendText(file_name_);
  }
  StateWrittenChildren();
  service_->MakeLocationsRelative(directory);
  const VRNUnicodeString path = VRNMakePath(directory, file_name_);
  try {
    const std::string text = service_->GetDocument().Serialize();
    if (VRNStepTools::AreZipSTEPAuthorized()) {
      // The target keeps the case that the user gave its extension; a file of a sub-assembly,
      // named plain, is written under its compressed name.
      const PathParts parts = VRNSplitPath(path);
      WriteCompressed(text, HasExtension(path, "stpxZ")
                                ? path
                                : VRNMakePath(parts.directory, parts.name + ".stpxZ"));
    } else {
      WriteWholeFile(path, text);
    }
  } catch (const VRNInterrupted&) {
    return E_ABORT;  // nothing failed, and the command says so once
  } catch (const VRNError& error) {
    PutError(error);  // it names the file and the reason: no other message is wanted
    return E_FAIL;
  }
  active_ = false;
  return S_OK;
}

}  // namespace pelorin

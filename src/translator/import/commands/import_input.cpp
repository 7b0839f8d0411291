/*
 * Opens a path with one of three readers and returns the document with what the import has to know
 * to go on: whether it is an assembly and, for a Part 21 file, its link. The light reader is tried
 * first if the environment asks for it, then the extension decides. XML may end as either kind,
 * because a root without instances is opened down to the Part 21 document behind it.
 */
#include "translator/import/commands/import_input.h"

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/structure_source.h"
#include "translator/import/reader/input_document.h"
#include "translator/xml_import/unique_names.h"

namespace pelorin {
namespace {

// The value of "VRNDXStepParserLight" that gives the whole import to the light reader.
constexpr int kLightImport = 1;

// A null result has already been reported, so callers just give up. The log is attached here,
// before any caller runs Initialize, so that it is in place while the file is read.
VRNIExchangeInputDocument_var NewReader(std::string_view name, const VRNUnicodeString& path) {
  auto reader = VRNInstantiateComponent<VRNIExchangeInputDocument>(name);
  if (!reader) {
    PutMsgPars({path, VRNUnicodeString(name)}, "VRNStepMsg.Imp.NoReader");
  } else if (VRNExchangeErr* log = GetExchangeErr()) {
    reader->SetLogError(log);
  }
  return reader;
}

std::optional<ImportInput> OpenWithLightReader(const VRNUnicodeString& path) {
  const VRNIExchangeInputDocument_var reader = NewReader("STEPInputDocLight", path);
  if (!reader) return std::nullopt;
  reader->Initialize(path);
  return ImportInput{.document = reader,
                     .is_an_assembly = bool(reader->Representation(kProductStructureKind))};
}

// The Part 21 document behind that of an XML product; null when it is of another kind.
VRNStepInputDocument* InnerStepDocument(const VRNIExchangeInputDocument_var& document) {
  const Var<VRNStepFrontDocument> front = document;
  return front ? dynamic_cast<VRNStepInputDocument*>(front->GetInnerDocument().get()) : nullptr;
}

// An XML file that holds one part is read as that part's Part 21 file.
std::optional<ImportInput> OpenXml(const VRNUnicodeString& path) {
  ResetUniqueProductNames();
  const VRNIExchangeInputDocument_var xml = NewReader("stpimpxml", path);
  if (!xml || xml->Initialize(path) != S_OK) return std::nullopt;
  const ImportInput as_assembly{.document = xml, .is_an_assembly = true};

  std::vector<VRNIExchangeProduct_var> roots;
  if (auto structure =
          xml->Representation<VRNIExchangeProductRepresentation>(kProductStructureKind)) {
    structure->GetRootProducts(roots);
  }
  if (roots.empty()) return as_assembly;  // which the translator refuses
  const SourceProduct root(roots.front());
  if (!root.Instances().empty() || root.IsFileMissing()) return as_assembly;

  const VRNIExchangeInputDocument_var front = root.OpenDocument();
  VRNStepInputDocument* step = InnerStepDocument(front);
  // The root has no instances in the XML, but its own file may still hold an assembly, or be no
  // Part 21 file at all; both stay with the XML document.
  if (!step || !step->GetSdaiLink() || step->IsAnAssembly()) return as_assembly;
  step->SetDriver(VRNStepInputDocument::Driver::kImportTask);
  return ImportInput{.holder = xml, .document = front, .link = step->GetSdaiLink(), .step = step};
}

std::optional<ImportInput> OpenPart21(const VRNUnicodeString& path) {
  const auto step = NewLateTyped<VRNStepInputDocument>("stp");
  if (step->Initialize(path, VRNStepInputDocument::Driver::kImportTask) != S_OK) {
    return std::nullopt;
  }
  return ImportInput{.document = step,
                     .link = step->GetSdaiLink(),
                     .step = step.get(),
                     .is_an_assembly = step->IsAnAssembly()};
}

}  // namespace

std::optional<ImportInput> OpenImportInput(const VRNUnicodeString& path) {
  // This comes before the extension test, so with the value 1 an "stpx" file goes to the light
  // reader too.
  if (GetEnvInteger("VRNDXStepParserLight") == kLightImport) return OpenWithLightReader(path);
  if (HasExtension(path, "stpx") || HasExtension(path, "stpxZ")) return OpenXml(path);
  return OpenPart21(path);
}

}  // namespace pelorin

/*
 * Reads one AP242 XML file into a tree of nodes and offers its root part versions as a
 * representation. Initialize first refuses files that are already in the chain of referrers, then
 * loads the text, unpacking it if need be, and passes it to Read. Read parses it, validates it
 * against a schema when a log is set, and creates the representation that GetRepresentation hands
 * out. SetReferrers and SetLogError therefore take effect only when they are called before
 * Initialize.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include "host/base/compression.h"
#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/exchange/progress.h"
#include "host/step/options.h"
#include "translator/xml_import/file_reader.h"
#include "translator/xml_import/products.h"
#include "translator/xml_import/schema_choice.h"
#include "translator/xml_import/tree_reader.h"

namespace pelorin {
namespace {

// One AP242 XML file, plain or compressed.
class VRNStepXMLInputDocument final
    : public Implements<VRNStepXMLInputDocument, VRNIExchangeInputDocument, XmlFileReader> {
 public:
  // E_FAIL, after a message, when the file cannot be read or is one of its own referrers. Breaches
  // of the schema are only reported, and only looked for when there is a log to report them to.
  HRESULT Initialize(const VRNUnicodeString& path) override;
  // Answers every kind with the product structure.
  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override;
  HRESULT GetDocumentPATH(VRNUnicodeString& /*path*/) override { return E_NOTIMPL; }
  HRESULT GetDocumentURL(VRNUnicodeString& /*url*/) override { return E_NOTIMPL; }
  HRESULT GetDocumentDescription(VRNUnicodeString& /*description*/) override { return E_NOTIMPL; }
  HRESULT SetLogError(VRNIExchangeLogError_var log) override;
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT SetOption(std::string_view /*name*/, std::string_view /*value*/) override {
    return E_NOTIMPL;
  }

  void SetReferrers(VRNListValVRNUnicodeString referrers) override {
    lineage_ = std::move(referrers);
  }
  void SetRepresentation(VRNIExchangeRepresentation_var representation) override {
    representation_ = std::move(representation);
  }

 private:
  HRESULT Read(const VRNUnicodeString& path, std::string_view text);
  void Validate(std::string_view text, VRNSAXDefaultHandler& reader) const;

  // The referrers at first; Initialize adds this file at the end. The registry gets a copy, from
  // which VRNStepXMLDocument supplies the referrers of the next file down.
  VRNListValVRNUnicodeString lineage_;
  VRNIExchangeRepresentation_var representation_;
  VRNIExchangeLogError_var log_;
};

// VRNStepXMLDocument::Initialize creates the reader of an XML file by this name.
const Registered<VRNStepXMLInputDocument> kInputDocument(
    {.creation_name = VRNString(kXmlInputDocument)});

std::string TextOf(const VRNUnicodeString& path) {
  if (!HasExtension(path, "stpxZ")) return ReadWholeFileUnlessInterrupted(path);
  // Unpacking is bounded by the limit in the reading options in force. The text is returned by
  // value, so nothing of the unpacked file is needed afterwards.
  const UnpackedFile file(path, "stpx", VRNStepOptions::InForce().reading.unpack_limit);
  return ReadWholeFileUnlessInterrupted(file.Path());
}

void Report(const VRNUnicodeString& path, const std::vector<VRNSAXException>& errors,
            Severity severity) {
  if (errors.empty()) return;
  const auto put = [&](std::string_view key, const VRNUnicodeString& parameter, Severity said) {
    Message message = VRNMsgCatalog::BuildMessage(key, {parameter});
    message.severity = said;
    PutMessage(message);
  };
  // Each error names the file and its line: the heading is for the report alone.
  put("VRNStepMsg.Imp.XMLParserKO", path, Severity::kInformation);
  for (const VRNSAXException& error : errors) {
    // Closes the sentence only where the parser did not: "bad value" gets a full stop, "bad
    // value." stays as it is.
    const std::string_view stop = error.message.ends_with('.') ? "" : ".";
    put("VRNStepMsg.Imp.XMLParserMsg",
        Concat(path, ", line ", error.line, ": ", error.message, stop), severity);
  }
}

}  // namespace

HRESULT VRNStepXMLInputDocument::Initialize(const VRNUnicodeString& path) {
  // Nothing is read for an empty path, and a representation given by SetRepresentation stays in
  // place.
  if (path.empty()) return S_OK;
  const VRNUnicodeString identity = CanonicalPath(path);
  // If A refers to B and B to A, the second reading of A finds the lineage {A, B} and stops. The
  // canonical path makes different spellings of one file equal, and the limit on the size ends
  // long chains without a repetition. The check must precede the push_back below, or each file
  // would find itself.
  if (std::ranges::count(lineage_, identity) > 0 || lineage_.size() > kMaxAssemblyDepth) {
    PutMsgPars({path}, "VRNStepMsg.Imp.XMLFileCycle");
    return E_FAIL;
  }
  lineage_.push_back(identity);
  // The text is loaded inside the lambda, so that errors in loading it are handled in the same way
  // as the VRNError thrown by Read.
  return SayingHostErrors([&] { return Read(path, TextOf(path)); });
}

HRESULT VRNStepXMLInputDocument::Read(const VRNUnicodeString& path, std::string_view text) {
  const auto registry = std::make_shared<VRNStepXMLNodeRegistry>(
      VRNSplitPath(VRNGetRealPath(path).value_or(path)).directory, lineage_);
  // A parse that the user stops leaves its nodes to the end of the process.
  const ScopeExit leave([&] { LeaveIfObjectsLeft(registry); });
  VRNStepXMLReader reader(*registry);
  const bool parsed = Succeeded(ParseXml(text, reader));
  const VRNStepXMLNode::Nodes roots = reader.RootPartVersions();
  if (parsed && roots.empty()) {
    // A file that parses but has no root is treated as a failure, and this entry gives Report
    // something to say about it.
    reader.Error({reader.RootLine(), "there is no AP242 part here that could be the root"});
  }
  if (!parsed || roots.empty()) {
    // Before the parser's errors are reported, the start of the text is checked for another kind
    // of file; if it is one, that single message replaces them. The fourth argument tells whether
    // the part shown is the whole text.
    const std::optional<std::string> other =
        OtherKindInPlaceOf(StepText::kXml, path, text.substr(0, kKindShownWithin),
                           text.size() <= kKindShownWithin, HasExtension(path, "stpxZ"));
    if (other) throw VRNError(*other);
    Report(path, reader.Errors(), Severity::kError);
    return E_FAIL;
  }
  if (log_) {
    // The reader that built the tree also collects the breaches of the schema. They are reported
    // as warnings and do not change the result.
    Validate(text, reader);
    Report(path, reader.Errors(), Severity::kWarning);
  }
  representation_ = New<VRNStepXMLRepresentation>(roots);
  VRNDisplayAdvController::SetNbParts(reader.NbViewOccurrenceRelationship());
  return S_OK;
}

// Needs a log, since the branch without a schema writes to it unchecked; Read calls this only when
// there is one.
void VRNStepXMLInputDocument::Validate(std::string_view text, VRNSAXDefaultHandler& reader) const {
  const SchemaSearch search = FindSchemaFor(text);
  if (const std::optional<VRNUnicodeString>& schema = search.found) {
    // A stage of its own, counted in hundredths of the text: a large file takes a while.
    ProgressStage checking(ProgressPhase::kChecking);
    // No real count equals -1, so the first call is shown even at 0.
    int shown = -1;
    ValidateXml(text, *schema, reader, [&](std::size_t checked) {
      // With 2,500,000 of 10,000,000 bytes checked this gives 25. The maximum keeps an empty text
      // from dividing by zero.
      const int hundredths =
          static_cast<int>(checked * 100 / std::max<std::size_t>(text.size(), 1));
      // Progress is passed on only when the hundredth changes, however often the validator calls
      // back.
      if (hundredths != std::exchange(shown, hundredths)) checking.SetCount(hundredths, 100);
    });
  } else {
    log_->PutMessage(VRNMsgCatalog::BuildMessage("VRNStepMsg.Imp.UnaccessibleXSDFile"));
    VRNUnicodeString folders;
    for (const VRNUnicodeString& folder : search.folders) {
      // The separator goes before each folder but the first: "a" and "b" become "a, b".
      folders += Concat(folders.empty() ? "" : ", ", folder);
    }
    log_->PutMessage(
        VRNMsgCatalog::BuildMessage("VRNStepMsg.Imp.XSDFileLookedFor", {search.wanted, folders}));
  }
}

HRESULT VRNStepXMLInputDocument::GetRepresentation(std::string_view /*kind*/,
                                                   VRNIExchangeRepresentation_var& representation) {
  // Null, still with S_OK, as long as neither Initialize nor SetRepresentation has supplied one.
  representation = representation_;
  return S_OK;
}

HRESULT VRNStepXMLInputDocument::SetLogError(VRNIExchangeLogError_var log) {
  log_ = std::move(log);
  return S_OK;
}

}  // namespace pelorin

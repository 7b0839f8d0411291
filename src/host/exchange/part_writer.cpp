// Builds a part document from any input document.
#include <algorithm>
#include <unordered_set>

#include "host/base/registry.h"
#include "host/document/document.h"
#include "host/document/exact_part.h"
#include "host/exchange/annotation_transfer.h"
#include "host/exchange/annotation_validation.h"
#include "host/exchange/boundary.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/validation_properties.h"
#include "host/exchange/validation_settings.h"

namespace pelorin {
namespace {

// Null when the input has none.
std::shared_ptr<const ExactPart> PullExactGeometry(VRNIExchangeInputDocument& input) {
  const auto boundary = input.Representation<VRNIExchangeBoundaryRepresentation>(kBoundaryKind);
  const VRNListValVRNIExchangeBody_var* bodies = boundary ? boundary->GetBodies() : nullptr;
  // Only the first body is used. No representation, no list and an empty list all give null.
  return bodies && !bodies->empty() ? bodies->front()->GetExactPart() : nullptr;
}

// `origin` is the file that the instance numbers are those of, when it is known.
void ReportLosses(const ExactPart& part, const VRNUnicodeString& origin) {
  const VRNUnicodeString prefix = FilePrefix(origin);
  // Instances already reported as lost are remembered, so that the second loop does not report
  // them again as not measured.
  std::unordered_set<geometry::InstanceNumber> lost;
  for (const geometry::Problem& loss : part.losses) {
    lost.insert(loss.source);
    PutMsgPars({prefix, loss.text}, "VRNStepMsg.Imp.GeometryLost");
  }
  // Losses are reported in any case, but Measured() is asked for only when validation is on.
  if (!TheValidationSettings().IsOn()) return;
  for (const geometry::Problem& problem : part.Measured().problems) {
    if (lost.contains(problem.source)) continue;
    PutMsgPars({prefix, problem.text}, "VRNStepMsg.Imp.GeometryNotMeasured");
  }
}

void RecordProperties(const ExactPart& part) {
  VRNDXGvp::SetLastGeometricProperties(VRNDXGvp::Of(part.Measured()));
  // The properties of a part that was not measured whole are recorded as well, and the failed
  // status is set after them because it applies to the last ones recorded.
  if (!part.Measured().IsWhole()) VRNDXGvp::UpdateLastPropertiesStatus(ValidationStatus::kFailed);
}

// RunWriter calls this in the order Initialize, SetConversionOptions, Import, GetResultDocument,
// Close. Initialize and Close drop only the document; the options stay until the next
// SetConversionOptions replaces them.
class PartWriter final
    : public Implements<PartWriter, VRNIExchangeOutputDocument, VRNIExchangeResultDocument> {
 public:
  HRESULT Initialize() override {
    document_ = nullptr;
    return S_OK;
  }

  HRESULT SetConversionOptions(const NamedTexts& options) override {
    options_ = options;
    return S_OK;
  }
  HRESULT GetOptionStatus(std::string_view name, int& status, VRNUnicodeString& text) override {
    // The first option of that name wins, so a later entry with the same name is not seen. An
    // unknown name sets status to 0, leaves the text as it was and still returns S_OK.
    const auto option = std::ranges::find(options_, name, &NamedText::name);
    status = option != options_.end();
    if (status) text = option->value;
    return S_OK;
  }

  // An input without geometry gives an empty part.
  HRESULT Import(const VRNIExchangeInputDocument_var& input) override {
    if (!input) return E_INVALIDARG;
    PartContent content;
    content.exact = PullExactGeometry(*input);
    if (content.exact) {
      VRNUnicodeString origin;
      input->GetDocumentPATH(origin);
      ReportLosses(*content.exact, origin);
      if (TheValidationSettings().IsOn()) RecordProperties(*content.exact);
    } else {
      VRNDXGvp::InitLastGeometricProperties();
    }
    // This has to follow the geometry, which the annotations are pulled against; the pointer is
    // null for a part without exact geometry.
    content.annotations = PullAnnotations(*input, content.exact.get());
    if (content.annotations) VRNDXAnnotationSetVP::SetAffectedGeometry(content.exact);
    document_ = VRNDocumentServices::New(kPartType);
    // The move empties content, so whatever reads its geometry or annotations has to come before
    // this.
    document_->content = std::move(content);
    return S_OK;
  }

  HRESULT SaveAs(const VRNUnicodeString& path) override {
    // This needs a document, so it can be called only between a successful Import and Close.
    return SayingHostErrors([&] { VRNDocumentServices::SaveAs(*document_, path); });
  }

  HRESULT Close() override { return Initialize(); }
  // Messages go to the error object of the conversion.
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }

  VRNDocument_var GetResultDocument() override { return document_; }

 private:
  NamedTexts options_;
  VRNDocument_var document_;
};

// Registering under kPartType ties this class to the type that WritePart asks for.
const Registered<PartWriter> kPartWriter({.extends = {VRNString(kPartType)}, .creation_name = {}});

}  // namespace
}  // namespace pelorin

#include "host/base/registry.h"
#include "host/exchange/report.h"
#include "translator/pmi_tess_import/pmi/annotation_representation.h"

namespace pelorin {

// The counts are those of the reader that the document's representation hands out.
HRESULT VRNStepSdaiQAN::ConvertTessellatedAnnotationToNyro(VRNIExchangeInputDocument* document,
                                                           VRNBaseUnknown*& result) {
  if (!document) return E_INVALIDARG;
  VRNIExchangeRepresentation_var representation;
  HRESULT status = document->GetRepresentation(kTessellatedAnnotationKind, representation);
  if (Failed(status) || !representation) return status;
  const Var<VRNIExchangeTessellatedAnnotationRepresentation> annotations = representation;
  if (!annotations) return E_NOINTERFACE;
  const auto builder = VRNInstantiateComponent<VRNIQVEXWSQLightCreation>("VRNQVEXWSQLightCreation");
  if (!builder) return E_FAIL;
  status = builder->Convert(*annotations, result, nullptr);
  const auto* own = annotations->QueryInterface<VRNStepTessellatedAnnotationRepresentation>();
  const VRNStepSdaiQAN* reader = own ? own->Reader() : nullptr;
  if (!reader) return status;
  if (reader->NbAnnotations() > 0) {
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kTransferred, reader->NbAnnotations());
  }
  if (reader->NbEmptyAnnotations() > 0) {
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kEmptyAnnotation,
              reader->NbEmptyAnnotations());
  }
  // The views of annotation planes count too.
  if (const int views = reader->NbRecords() - reader->NbAnnotations() - 1; views > 0) {
    PutReport("DRAUGHTING_MODEL", ElementStatus::kTransferred, views);
  }
  return status;
}

}  // namespace pelorin

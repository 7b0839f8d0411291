#include "host/base/registry.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/report.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {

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
  if (nb_annotations_ > 0) {
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kTransferred, nb_annotations_);
  }
  if (nb_empty_annotations_ > 0) {
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kEmptyAnnotation, nb_empty_annotations_);
  }
  // The views of annotation planes count too.
  if (const int views = NbRecords() - nb_annotations_ - 1; views > 0) {
    PutReport("DRAUGHTING_MODEL", ElementStatus::kTransferred, views);
  }
  return status;
}

}  // namespace pelorin

// The view that a reader shows first, which the export task completes after a part's annotations
// and at the end of an assembly.
#include "host/step/annotation_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/pmi_exporter.h"

namespace pelorin {

HRESULT CreateDefaultSavedView(SdaiModel& model, const SdaiAppInstance* shape,
                               const SdaiAppInstance* context, bool new_model) {
  if (!VRNStepTools::IsAP242Ed2Requested()) return E_FAIL;
  SdaiAppInstance* view =
      new_model ? nullptr : VRNQANtoStep::GetDraughtingModelForDefaultSavedView();
  if (!view) view = CreateSdaiDraughtingModel(model, "default saved view", context, true);
  if (!view) return E_FAIL;
  // This host has no viewer whose camera the view could take.
  return CreateOrRetrieveSdaiDefaultModelGeometricView(model, view, nullptr, shape) ? S_OK : E_FAIL;
}

}  // namespace pelorin

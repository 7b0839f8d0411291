/*
 * Wraps the host's work modes, its light objects and the conversion of models in small functions.
 * Callers take GetWorkMode before they touch a product and hand that value to UnloadIfChanged when
 * they are done. The light object switch is one variable shared by the functions below, so a
 * change of the environment has no effect until ReadLightObjectsSwitch runs again.
 */
#include "translator/export/structure/product_loading.h"

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/statistics.h"
#include "host/step/options.h"

namespace pelorin {
namespace {

// Only 0 turns light objects off and only 2 saves copies, so a value such as 3 acts like 1.
constexpr int kLightObjectsOff = 0;
constexpr int kLightObjectsOn = 1;
constexpr int kLightObjectsDiagnosed = 2;

int light_objects = kLightObjectsOn;

}  // namespace

bool IsCacheOn() { return VRNStepOptions::InForce().writing.cache_mode; }

// A product without the interface counts as being in edit mode, and ChangeWorkMode leaves it as it
// is.
WorkMode GetWorkMode(VRNProduct& product) {
  auto* modes = product.QueryInterface<VRNIPrdWorkMode>();
  return modes ? modes->GetWorkMode() : WorkMode::kEditMode;
}

void ChangeWorkMode(VRNProduct& product, WorkMode mode) {
  const ScopedTimer timer(Timer::kWorkMode);
  if (auto* modes = product.QueryInterface<VRNIPrdWorkMode>()) modes->ChangeWorkMode(mode);
}

// The product goes to kVisuMode whatever `before` was: one that went from kProdMode to kEditMode
// does not return to kProdMode.
void UnloadIfChanged(VRNProduct& product, WorkMode before) {
  if (!IsCacheOn() || GetWorkMode(product) == before) return;
  Trace(6, "Passage de la part en visumode\n");
  ChangeWorkMode(product, WorkMode::kVisuMode);
}

void ReadLightObjectsSwitch() {
  light_objects = GetEnvInteger("VRNDXSTEP_LightObjects").value_or(light_objects);
}

bool AreLightObjectsEnabled() { return light_objects != kLightObjectsOff; }

bool IsLightObject(VRNProduct& instance) {
  auto* object = instance.QueryInterface<VRNIDXConvertLightObjectOnInstance>();
  return object && object->IsLight();
}

VRNDocument_var GetLightGeometry(VRNProduct& instance) {
  const ScopedTrace trace({9, "Debut GetGeometry \n"}, {9, "Fin GetGeometry \n"});
  // The instance must be one that IsLightObject accepts, because the interface is used at once.
  VRNDocument_var geometry = Var<VRNIDXConvertLightObjectOnInstance>(&instance)->GetGeometry();
  if (!geometry) PutMsgPars({instance.GetPartNumber()}, "VRNStepMsg.Exp.GeometryNotWritten");
  if (const Var<VRNIVisuBodyContainer> bodies = geometry) bodies->LoadBodies();
  return geometry;
}

void KeepForDiagnosis(VRNDocument& light_geometry) {
  const VRNUnicodeString& folder = VRNStepOptions::InForce().writing.light_object_directory;
  if (light_objects != kLightObjectsDiagnosed || folder.empty()) return;
  const VRNUnicodeString name = SafeFileName(VRNSplitPath(light_geometry.StorageName()).name);
  VRNDocumentServices::SaveAs(light_geometry, VRNMakePath(folder, Concat(name, '.', kPartType)));
}

VRNDocument_var ConvertTambToNyro(VRNDocument& model) {
  VRNDocument_var part = VRNDocumentServices::New(kPartType);
  part->RootProduct().Properties() = model.RootProduct().Properties();
  if (!model.StorageName().empty()) part->Rename(WithExtension(model.StorageName(), kPartType));

  const Var<VRNIConvertEntity> converter = &model;
  if (!converter) {
    Trace(4, "<I> VRNAsmToStpMonitor::ConvertTambToNyro model KO\n");
    PutMsgPars({model.StorageName()}, "VRNStepMsg.Exp.NoModelConverter");
    return part;
  }
  try {
    // An interruption is passed on, so that it is not reported as a failed conversion. After any
    // VRNError the part is still returned, with its name, its properties and whatever was
    // converted by then.
    converter->ConvertInto(*part);
  } catch (const VRNInterrupted&) {
    throw;
  } catch (const VRNError& error) {
    Trace(4,
          "<I> VRNAsmToStpMonitor::ConvertTambToNyro: Throw pendant la conversion du model, "
          "bad luck\n");
    PutMsgPars({model.StorageName(), error.what()}, "VRNStepMsg.Exp.ModelNotConverted");
  }
  return part;
}

}  // namespace pelorin

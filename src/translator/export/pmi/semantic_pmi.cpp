// Semantic PMI is written by outside components; this module connects them to the model, and
// links what they wrote to the graphic annotations.
#include "host/exchange/semantic_pmi.h"

#include "host/base/registry.h"
#include "host/step/annotation_writers.h"
#include "host/step/properties/property_writers.h"
#include "translator/export/carrier/output_carrier.h"
#include "translator/export/pmi/pmi_exporter.h"

namespace pelorin {
namespace {

// Stored in the file as the name of every association that LinkToPresentation makes.
constexpr std::string_view kPresentationLink = "PMI representation to presentation link";
// The two component names serve twice: to instantiate the components, and as the answer of
// AbsentSemanticComponent.
constexpr std::string_view kEngine = "WSQGenericEnginePMI";
constexpr std::string_view kWriter = "WriteStepPMI";

// Each semantic item that the engine wrote for a graphic annotation is linked to its callout.
void LinkToPresentation(VRNIDXGenericEngineSemanticPMI& engine, SdaiModel& model,
                        SdaiAppInstance* context, SdaiAppInstance* shape) {
  SdaiAppInstance* draughting_model = nullptr;
  const int annotations = VRNQANtoStep::GetNumberOfAnno(draughting_model);
  int links = 0;
  for (int row = 0; row < annotations; ++row) {
    SdaiAppInstance* callout = nullptr;
    const Annotation* node = nullptr;
    // A row that yields no annotation is passed over, and the remaining rows are still tried.
    if (!VRNQANtoStep::GetListOfAnno(row, callout, node)) continue;
    SdaiAppInstance* item = nullptr;
    // An annotation without a semantic item is no error: it stays purely graphic and gets no link.
    if (Failed(engine.GetSemanticItem(node, item)) || !item || !callout) continue;
    if (CreateSdaiDraughtingModelItemAssociation(model, kPresentationLink,
                                                 callout->GetAttr("NAME").Text(), item,
                                                 draughting_model, callout)) {
      // Only associations that were really created count, so the number written below agrees with
      // the file. With 5 annotations, of which 2 have no semantic item, it is 3.
      ++links;
    }
  }
  // Without links no validation property is written, not even one with the value 0.
  if (links == 0) return;
  // The count hangs on the part's shape: an integer item in a representation, which the property
  // definition made for the shape then refers to.
  SdaiAppInstance* representation = CreateSdaiRepresentation(
      model, "",
      {CreateSdaiIntegerRepresentationItem(model, "number of PMI presentation elements", links)},
      context);
  CreateSdaiPropertyDefinitionRepresentation(
      model, CreateSdaiPropertyDefinition(model, "pmi validation property", "", shape),
      representation);
}

}  // namespace

// Tries the engine first, so when both components are absent only the engine is named. The
// instances made here are just a probe, and ProcessSemanticQAN makes its own. The view returned
// points to a constant, so it stays valid.
std::optional<std::string_view> AbsentSemanticComponent() {
  if (!VRNInstantiateComponent<VRNIDXGenericEngineSemanticPMI>(kEngine)) return kEngine;
  if (!VRNInstantiateComponent<VRNIDXCreateSemanticPMI>(kWriter)) return kWriter;
  return std::nullopt;
}

// Gives up silently at the first thing it lacks: a component, the document, its semantic
// representation, or a step that fails. A caller that wants to tell the user about a component
// asks AbsentSemanticComponent.
void ProcessSemanticQAN(const VRNIExchangeInputDocument_var& document, SdaiModel& model,
                        SdaiAppInstance* context, SdaiAppInstance* shape,
                        VRNSTEPInterface* step_interface, bool semantic_only) {
  const auto engine = VRNInstantiateComponent<VRNIDXGenericEngineSemanticPMI>(kEngine);
  if (!engine) return;
  const auto writer = VRNInstantiateComponent<VRNIDXCreateSemanticPMI>(kWriter);
  if (!writer || !document) return;
  const auto representation =
      document->Representation<VRNIExchangeSemanticAnnotationRepresentation>(
          kSemanticAnnotationKind);
  if (!representation) return;
  // Read is tried only when Initialize has succeeded, and the writer is not begun until both have.
  if (Failed(engine->Initialize(nullptr)) || Failed(engine->Read(representation, 0))) return;

  const auto carrier = New<VRNStepOutputDocTmp>();
  // The components find the part's shape in each slot that names an anchor.
  if (Failed(carrier->InitOutput({.model = &model,
                                  .product_definition = shape,
                                  .product_context = shape,
                                  .context = context,
                                  .application_context = shape,
                                  .step_interface = step_interface}))) {
    return;
  }
  if (Failed(writer->Begin(carrier))) return;
  if (Succeeded(engine->Write(*writer))) writer->End();
  // Comes after Write, because the links point to what the engine has written. A semantic-only
  // export makes none.
  if (!semantic_only) LinkToPresentation(*engine, model, context, shape);
}

}  // namespace pelorin

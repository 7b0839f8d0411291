/*
 * Walks a part's tree of geometrical sets and writes a shape aspect, a property and a shape
 * representation for each set of a known kind. CreateGeoSet and CreateSubSets call each other down
 * the tree, so inner sets are written before the set that holds them. The elements of a set are
 * not written here: their existing STEP instances are looked up in the exchange engine's mapping.
 */
#include "translator/export/structure/geometrical_sets.h"

#include "host/base/trace.h"
#include "host/exchange/engine.h"
#include "host/step/brep/step_interface.h"
#include "host/step/placements.h"
#include "host/step/properties/property_writers.h"
#include "host/step/properties/user_attributes.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

constexpr std::string_view kSetDescription = "Varnel Geometric Set";

// Serves one part. It keeps references to the model and the part's instances, so both must outlive
// it.
class SetWriter {
 public:
  SetWriter(SdaiModel& model, const ProductInstances& part) : model_(model), part_(part) {}

  // Gives the set's SHAPE_ASPECT. A set of an unknown kind has none, but its sub-sets are written.
  SdaiAppInstance* CreateGeoSet(VRNIExchangeBodyStructure& set) {
    // The sub-sets come first so that their aspects exist when they are related to this one. For a
    // set B inside A, B's aspect is written, then A's, then "A Relationship" from A to B.
    const std::vector<SdaiAppInstance*> sub_aspects = CreateSubSets(set);
    if (set.GetKind() != "GS" && set.GetKind() != "OGS") return nullptr;

    const VRNUnicodeString& name = set.GetName();
    SdaiAppInstance* aspect = CreateSdaiShapeAspect(model_, name, kSetDescription, part_.shape);
    SdaiAppInstance* property = CreateSdaiPropertyDefinition(model_, name, kSetDescription, aspect);
    CreateSdaiShapeDefinitionRepresentation(
        model_, property, CreateSdaiShapeRepresentation(model_, name, ItemsOf(set), part_.context));
    for (SdaiAppInstance* sub_aspect : sub_aspects) {
      CreateSdaiShapeAspectRelationship(model_, name + " Relationship", "", aspect, sub_aspect);
    }
    Trace(2, "OK : End GeoSet ", name, " creation (done) ... \n");

    if (VRNStepTools::AreUDAExported()) {
      VRNStepToolsUDA::WriteUserProperties(model_, part_.context, aspect, UdaKind::kPart,
                                           set.GetUserProperties());
    }
    return aspect;
  }

  std::vector<SdaiAppInstance*> CreateSubSets(VRNIExchangeBodyStructure& set) {
    std::vector<SdaiAppInstance*> aspects;
    for (const VRNIExchangeBodyStructure_var& sub_set : set.GetSubSets()) {
      // A set of an unknown kind gives null and is dropped from the list, so the relationships
      // never get a null end.
      if (SdaiAppInstance* aspect = CreateGeoSet(*sub_set)) aspects.push_back(aspect);
    }
    return aspects;
  }

 private:
  // A representation cannot be empty: the sets with nothing to show share one placement.
  std::vector<SdaiAppInstance*> ItemsOf(VRNIExchangeBodyStructure& set) {
    std::vector<SdaiAppInstance*> items;
    if (const VRNExchangeMapping* mapping = VRNExchangeEngine::StaticMapping()) {
      for (const geometry::ItemId element : set.GetElements()) {
        // Elements without a written result are skipped. If none has one, or there is no mapping
        // at all, the shared placement below stands in.
        const Var<VRNStepElement> written = mapping->GetResult(element);
        if (written) items.push_back(written->GetSdaiInstance());
      }
    }
    if (!items.empty()) return items;
    if (!origin_) origin_ = CreateSdaiAxis2Placement3D(model_, "");
    return {origin_};
  }

  SdaiModel& model_;
  const ProductInstances& part_;
  SdaiAppInstance* origin_ = nullptr;
};

}  // namespace

HRESULT TranscriptAllGeometricalSet(const VRNIExchangeInterface_var& part, SdaiModel& model,
                                    const ProductInstances& instances) {
  const VRNIExchangeBodyStructure_var root = part ? part->GetBodyStructure() : nullptr;
  if (!root) return E_FAIL;
  // The root only holds the tree together: its sub-sets are written, but it gets no aspect itself.
  // A root without sub-sets still gives S_OK.
  SetWriter(model, instances).CreateSubSets(*root);
  return S_OK;
}

}  // namespace pelorin

/*
 * Small queries on draughting models, planes, callouts and geometric sets. They keep no state and
 * read each answer from the instance's attributes.
 */
#include "translator/pmi_tess_import/pmi/draughting.h"

#include <algorithm>

namespace pelorin {
namespace {

bool IsPlaceholder(const SdaiAppInstance* occurrence) {
  return IsKindOf(occurrence, "ANNOTATION_PLACEHOLDER_OCCURRENCE");
}

}  // namespace

bool IsInContext(const SdaiAppInstance* representation, const SdaiAppInstance* context) {
  // Contexts are compared by instance, so an equal context under another instance does not match.
  return !context || Attr(representation, "CONTEXT_OF_ITEMS").AsInstance() == context;
}

std::vector<const SdaiAppInstance*> AnnotationModels(const SdaiModel& model,
                                                     const SdaiAppInstance* context) {
  std::vector<const SdaiAppInstance*> models;
  for (const SdaiAppInstance* drawing : model.GetEntityExtent("DRAUGHTING_MODEL")) {
    // A name that is not set counts as empty.
    if (drawing->GetAttr("NAME").AsString().value_or("").empty() && IsInContext(drawing, context))
      models.push_back(drawing);
  }
  return models;
}

bool IsAnnotationPlaneOfPlaceHolder(const SdaiAppInstance& plane) {
  const SdaiInstanceRange elements = plane.GetAttr("ELEMENTS").Instances();
  // The test for empty is needed because all_of is true for no elements, which would make an empty
  // plane a placeholder.
  return !elements.empty() && std::ranges::all_of(elements, IsPlaceholder);
}

bool IsDraughtingCalloutOfPlaceHolder(const SdaiAppInstance& callout) {
  // One placeholder among the contents is enough here, whereas a plane needs all of its elements
  // to be placeholders.
  return IsPlaceholder(&callout) ||
         std::ranges::any_of(callout.GetAttr("CONTENTS").Instances(), IsPlaceholder);
}

bool IsPresentationSet(const SdaiAppInstance* item) {
  return IsKindOf(item, "GEOMETRIC_CURVE_SET") || IsKindOf(item, "TESSELLATED_GEOMETRIC_SET");
}

std::optional<SdaiAggrInstance> ElementsOf(const SdaiAppInstance* set) {
  for (const SdaiString attribute : {"ELEMENTS", "CHILDREN"}) {
    // An attribute that holds no aggregate is passed over, so CHILDREN gets its turn.
    if (const SdaiPrimitiveH value = Attr(set, attribute); value.IsAggregate())
      return value.AsAggregate();
  }
  return std::nullopt;
}

}  // namespace pelorin

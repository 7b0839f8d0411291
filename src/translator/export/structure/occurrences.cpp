/*
 * Writes one use of a child product inside a parent as linked STEP instances, and tests whether
 * its placement can be written as it is. WriteOccurrence joins the two product definitions by a
 * usage, puts one placement into each product's representation, and ties that pair to the usage.
 * It does not call CheckPlacement itself, so a caller that must keep mirrored or scaled placements
 * out has to ask first.
 */
#include "translator/export/structure/occurrences.h"

#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/sdai/builder.h"
#include "host/step/placements.h"
#include "host/step/structure_writers.h"

namespace pelorin {
namespace {

// Whatever the placement leaves undefined takes its default.
VRNMathTransformation FrameOf(const VRNMathTransformation& placement) {
  // A vector that is not finite is replaced as a whole by the default point, so one undefined
  // coordinate drops the other two as well.
  const VRNMathPoint origin =
      IsFinite(placement.GetVector()) ? placement.GetVector() : VRNMathPoint();
  const VRNMath3x3Matrix& axes = placement.GetMatrix();
  return VRNMathTransformation::Frame(origin, axes.Column(2), axes.Column(0));
}

SdaiAppInstance* AddPlacement(SdaiModel& model, const VRNMathTransformation& frame,
                              SdaiAppInstance* representation) {
  // Z goes to AXIS and X to REF_DIRECTION. Y has no attribute, because STEP derives it from the
  // other two.
  const SdaiBuilder placement = Make(model, "AXIS2_PLACEMENT_3D").Set("NAME", " ");
  placement.Set("LOCATION", CreateSdaiCartesianPoint(model, "NONE", frame.GetVector()));
  placement.Set("AXIS", CreateSdaiDirection(model, "NONE", frame.GetMatrix().Column(2)));
  placement.Set("REF_DIRECTION", CreateSdaiDirection(model, "NONE", frame.GetMatrix().Column(0)));
  representation->AddMember("ITEMS", placement);
  return placement;
}

}  // namespace

OccurrenceInstances WriteOccurrence(SdaiModel& model, const Occurrence& occurrence,
                                    const ProductInstances& parent, const ProductInstances& child) {
  SdaiAppInstance* usage = CreateSdaiNextAssemblyUsageOccurrence(
      model, occurrence.name, occurrence.name, occurrence.description, occurrence.name,
      parent.definition, child.definition);
  const SdaiBuilder shape = Make(model, "PRODUCT_DEFINITION_SHAPE")
                                .Set("DEFINITION", usage)
                                .Set("NAME", " ")
                                .Set("DESCRIPTION", " ");
  // A call adds one placement to each side: a child used three times in one parent gains three
  // default placements, and the parent gains three that say where the child stands.
  SdaiAppInstance* origin = AddPlacement(model, {}, child.representation);
  SdaiAppInstance* target =
      AddPlacement(model, FrameOf(occurrence.placement), parent.representation);
  // Item 1 lies in the child and item 2 in the parent, in the same order as REP_1 and REP_2 below.
  // Swapping one pair alone would leave each item in the wrong representation.
  const SdaiBuilder transformation = Make(model, "ITEM_DEFINED_TRANSFORMATION")
                                         .Set("TRANSFORM_ITEM_1", origin)
                                         .Set("TRANSFORM_ITEM_2", target)
                                         .Set("NAME", " ")
                                         .Set("DESCRIPTION", " ");
  const SdaiBuilder relationship =
      Make(model,
           "REPRESENTATION_RELATIONSHIP+REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION+"
           "SHAPE_REPRESENTATION_RELATIONSHIP")
          .Set("TRANSFORMATION_OPERATOR", transformation)
          .Set("NAME", " ")
          .Set("DESCRIPTION", " ")
          .Set("REP_1", child.representation)
          .Set("REP_2", parent.representation);
  Make(model, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")
      .Set("REPRESENTED_PRODUCT_RELATION", shape)
      .Set("REPRESENTATION_RELATION", relationship);
  return {shape, origin};
}

bool CheckPlacement(const Occurrence& occurrence, const VRNUnicodeString& product_name) {
  const auto complain = [&](const char* fault) {
    PutMsgPars({occurrence.name, product_name, fault}, "VRNStepMsg.Exp.InvalidPositionOfComponent");
  };
  const bool mirrors = occurrence.placement.IsReflection();
  // A placement that is not finite counts as scaling, so it is refused here too.
  const bool scales = !occurrence.placement.IsFinite() || occurrence.placement.IsScaling();
  if (mirrors) complain("Mirroring");
  if (scales) complain("Scaling");
  if (scales && StaticReport()) {
    StaticReport()->PutReportMsg(ElementStatus::kNotTransferred, "Scaling/Mirroring",
                                 occurrence.name);
  }
  return !mirrors && !scales;
}

}  // namespace pelorin

// One annotation: its set, style, occurrence and callout, its leaders and its links to the part.
#include "host/exchange/messages.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

void WriteLinks(Conversion& conversion, const Annotation& annotation, const AnnotationRow& row) {
  SdaiModel& model = conversion.model;
  for (const int id : annotation.links) {
    SdaiAppInstance* geometry = conversion.LinkedInstance(id);
    if (!geometry) continue;
    SdaiAppInstance* aspect = CreateSdaiShapeAspect(model, "", "GDT", conversion.shape);
    CreateSdaiGeometricItemSpecificUsage(model, "", "GDT", aspect, conversion.ShapeRepresentation(),
                                         geometry);
    CreateSdaiDraughtingModelItemAssociation(model, "", "", aspect, conversion.main_model,
                                             row.Shown());
  }
  conversion.measures.links = static_cast<int>(annotation.links.size());
}

// A leader in a plane of its own. Tessellated, it gets a set and an occurrence of its own in the
// callout; as curves, it joins the annotation's set in model coordinates.
void WriteLeaders(Conversion& conversion, const Annotation& annotation, std::string_view step_name,
                  const SdaiAppInstance* style, SdaiAppInstance* set, SdaiAppInstance* occurrence,
                  SdaiAppInstance* callout) {
  for (const AnnotationDrawing& leader : annotation.leaders) {
    const std::vector<DrawnItem> drawn = WriteDrawingItems(conversion, leader, annotation.name);
    if (drawn.empty()) continue;
    if (!conversion.form.tessellated) {
      for (const DrawnItem& item : drawn) {
        for (SdaiAppInstance* instance : item.instances) set->AddMember("ELEMENTS", instance);
      }
      WriteOverridingStyles(conversion, drawn, annotation.drawing.style, leader.plane, occurrence,
                            annotation.name);
      continue;
    }
    SdaiAppInstance* leader_set = NewAnnotationSet(conversion, step_name, leader.plane, drawn);
    SdaiAppInstance* leader_occurrence = CreateSdaiAnnotationOccurrence(
        conversion.model, conversion.form.occurrence, annotation.name, style, leader_set);
    if (callout) callout->AddMember("CONTENTS", leader_occurrence);
    WriteOverridingStyles(conversion, drawn, annotation.drawing.style, leader.plane,
                          leader_occurrence, annotation.name);
  }
}

}  // namespace

void WriteAnnotation(Conversion& conversion, std::uint32_t rank) {
  const Annotation& annotation = conversion.set.annotations[rank];
  VRNUnicodeString step_name;
  VRNQANtoStep::ComputeAnnoType(annotation.type, step_name);
  SdaiModel& model = conversion.model;

  const std::vector<DrawnItem> drawn =
      WriteDrawingItems(conversion, annotation.drawing, annotation.name);
  if (drawn.empty() && annotation.leaders.empty()) {
    conversion.measures = {};
    ++conversion.not_written;
    PutMsgPars({annotation.name}, "VRNStepMsg.Exp.QAN_NoVisu");
    return;
  }
  // A set holds at least one item: an annotation of leaders alone draws them in its own plane.
  std::vector<DrawnItem> leaders_in_place;
  AnnotationDrawing leaders_only{.plane = annotation.drawing.plane};
  const bool leaders_alone = drawn.empty();
  Annotation without_first_leader;
  const Annotation* source = &annotation;
  if (leaders_alone) {
    leaders_only = annotation.leaders.front();
    leaders_in_place = WriteDrawingItems(conversion, leaders_only, annotation.name);
    if (leaders_in_place.empty()) {
      conversion.measures = {};
      ++conversion.not_written;
      PutMsgPars({annotation.name}, "VRNStepMsg.Exp.QAN_NoVisu");
      return;
    }
    without_first_leader = annotation;
    without_first_leader.leaders.erase(without_first_leader.leaders.begin());
    source = &without_first_leader;
  }
  const std::vector<DrawnItem>& first = leaders_alone ? leaders_in_place : drawn;
  const VRNMathPlane& first_plane = leaders_alone ? leaders_only.plane : annotation.drawing.plane;

  SdaiAppInstance* set = NewAnnotationSet(conversion, step_name, first_plane, first);
  SdaiAppInstance* style = CreateSdaiPSA(model, {.curve = annotation.drawing.style});
  AnnotationRow row{.node = &annotation};
  row.occurrence = CreateSdaiAnnotationOccurrence(model, conversion.form.occurrence,
                                                  annotation.name, style, set);
  if (conversion.form.callouts) {
    row.callout = CreateSdaiAnnotationDraughting_Callout(model, annotation.name, row.occurrence);
  }
  conversion.AddRow(rank, row);
  if (annotation.visible) conversion.visible.push_back(&annotation);
  SdaiAppInstance* property_owner =
      row.callout ? CreateSdaiCharacterizedItemWithinRepresentation(
                        model, annotation.name, row.callout, conversion.main_model)
                  : row.occurrence;

  WriteLinks(conversion, annotation, row);
  WriteOverridingStyles(conversion, first, annotation.drawing.style, first_plane, row.occurrence,
                        annotation.name);
  WriteLeaders(conversion, *source, step_name, style, set, row.occurrence, row.callout);

  std::tie(conversion.measures.affected_length, conversion.measures.affected_area) =
      conversion.MeasureLinks(annotation.links);
  WriteReportBlock(conversion, annotation);
  WriteAnnotationProperty(conversion, property_owner, annotation.text);
  conversion.measures = {};
}

}  // namespace pelorin::pmi

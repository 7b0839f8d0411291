// One annotation: its set, style, occurrence and callout, its leaders and its links to the part;
// and the relationships between datums and their targets.
#include <set>

#include "host/exchange/messages.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

constexpr std::string_view kDatum = "QVEX_QAN_SUBTYPE_DatumSimple";
constexpr std::string_view kDatumTarget = "QVEX_QAN_SUBTYPE_DatumTarget";

// Each link gets a shape aspect of the part, tied to the linked geometry on one side and to what
// the annotation shows on the other. An id without an instance is passed over. The row must have
// its occurrence and callout by now, since the association is made with row.Shown().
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

// The set of an annotation holds the first of its drawings that draws anything; the others are
// its leaders, each in a plane of its own.
struct Drawings {
  // The annotation's own drawing comes first, then its leaders in their order. The pointers are
  // borrowed from the annotation.
  std::vector<const AnnotationDrawing*> all;
  // Equals all.size() when no drawing draws anything. First() and Leaders() must not be called
  // then; an empty `drawn` tells that case.
  size_t first = 0;
  std::vector<DrawnItem> drawn;  // of the first

  const AnnotationDrawing& First() const { return *all[first]; }
  std::span<const AnnotationDrawing* const> Leaders() const {
    // If the annotation's own drawing is empty and the first of two leaders draws, `first` is 1
    // and only the second leader is left here.
    return std::span(all).subspan(first + 1);
  }
};

Drawings WriteFirstDrawing(Conversion& conversion, const Annotation& annotation) {
  Drawings drawings{.all = {&annotation.drawing}};
  for (const AnnotationDrawing& leader : annotation.leaders) drawings.all.push_back(&leader);
  // Stops at the first drawing that gives items, so the later ones are not written yet:
  // WriteLeaders does that, and a drawing written here as well would appear twice.
  for (; drawings.first < drawings.all.size(); ++drawings.first) {
    drawings.drawn = WriteDrawingItems(conversion, drawings.First(), annotation.name);
    if (!drawings.drawn.empty()) break;
  }
  return drawings;
}

// Tessellated, a leader gets a set and an occurrence of its own in the callout; as curves, it joins
// the annotation's set in model coordinates. The stated measures are those that a reader takes of
// the annotation's own set: a leader of its own is left out of them, one that joins it is not.
void WriteLeaders(Conversion& conversion, const Annotation& annotation,
                  std::span<const AnnotationDrawing* const> leaders, std::string_view step_name,
                  const SdaiAppInstance* style, SdaiAppInstance* set, SdaiAppInstance* occurrence,
                  SdaiAppInstance* callout) {
  for (const AnnotationDrawing* leader : leaders) {
    // WriteDrawingItems adds to the conversion's measures as it writes, so they are saved before
    // it and put back for a tessellated leader. With three curves in the set and one in the
    // leader, the count stays 3 when tessellated and becomes 4 as curves.
    const PmiMeasures of_the_set = conversion.measures;
    const std::vector<DrawnItem> drawn = WriteDrawingItems(conversion, *leader, annotation.name);
    if (conversion.form.tessellated) conversion.measures = of_the_set;
    if (drawn.empty()) continue;
    if (!conversion.form.tessellated) {
      for (const DrawnItem& item : drawn) {
        for (SdaiAppInstance* instance : item.instances) set->AddMember("ELEMENTS", instance);
      }
      // The leader's items have joined the annotation's set, so they override the annotation's
      // occurrence. Their styles are compared with the annotation's, the one that this occurrence
      // carries.
      WriteOverridingStyles(conversion, drawn, annotation.drawing.style, leader->plane, occurrence,
                            annotation.name);
      continue;
    }
    // The leader's points are in the coordinates of its own plane, so it cannot share the
    // annotation's node, which is placed by another.
    SdaiAppInstance* leader_set = NewAnnotationSet(conversion, step_name, leader->plane, drawn);
    SdaiAppInstance* leader_occurrence = CreateSdaiAnnotationOccurrence(
        conversion.model, conversion.form.occurrence, annotation.name, style, leader_set);
    // Without callouts in this form, the leader's occurrence belongs to no callout.
    if (callout) callout->AddMember("CONTENTS", leader_occurrence);
    WriteOverridingStyles(conversion, drawn, annotation.drawing.style, leader->plane,
                          leader_occurrence, annotation.name);
  }
}

}  // namespace

// Writes one annotation from its set to its property. The conversion's measures gather over the
// whole call and must be zero at its start, which is why both ways out reset them. `rank` is the
// annotation's index in the conversion's set and the key that views and datums later find its row
// by.
void WriteAnnotation(Conversion& conversion, std::uint32_t rank) {
  const Annotation& annotation = conversion.set.annotations[rank];
  VRNUnicodeString step_name;
  ComputeAnnoType(annotation.type, step_name);
  SdaiModel& model = conversion.model;

  const Drawings drawings = WriteFirstDrawing(conversion, annotation);
  // No row is added on this path, so a view or a datum that names this annotation must expect
  // RowOf to find nothing.
  if (drawings.drawn.empty()) {
    conversion.measures = {};
    ++conversion.not_written;
    PutMsgPars({annotation.name}, "VRNStepMsg.Exp.QAN_NoVisu");
    return;
  }
  // This may be a leader's plane, when the annotation's own drawing is empty.
  const VRNMathPlane& plane = drawings.First().plane;
  SdaiAppInstance* set = NewAnnotationSet(conversion, step_name, plane, drawings.drawn);
  // The style is the annotation's even if the set comes from a leader; items that differ from it
  // are covered by WriteOverridingStyles.
  SdaiAppInstance* style = CreateSdaiPSA(model, {.curve = annotation.drawing.style});
  AnnotationRow row{.node = &annotation};
  row.occurrence = CreateSdaiAnnotationOccurrence(model, conversion.form.occurrence,
                                                  annotation.name, style, set);
  if (conversion.form.callouts) {
    row.callout = CreateSdaiAnnotationDraughting_Callout(model, annotation.name, row.occurrence);
  }
  // The row is complete before it is added: WriteDatumRelationships reads the callout from it.
  conversion.AddRow(rank, row);
  // The text property belongs to the callout through an item of the main model, or directly to the
  // occurrence where the form has no callouts.
  SdaiAppInstance* property_owner =
      row.callout ? CreateSdaiCharacterizedItemWithinRepresentation(
                        model, annotation.name, row.callout, conversion.main_model)
                  : row.occurrence;

  WriteLinks(conversion, annotation, row);
  WriteOverridingStyles(conversion, drawings.drawn, annotation.drawing.style, plane, row.occurrence,
                        annotation.name);
  WriteLeaders(conversion, annotation, drawings.Leaders(), step_name, style, set, row.occurrence,
               row.callout);

  std::tie(conversion.measures.affected_length, conversion.measures.affected_area) =
      conversion.MeasureLinks(annotation.links, LinkOwner::kAnnotation);
  WriteReportBlock(conversion, annotation, plane);
  WriteAnnotationProperty(conversion, property_owner, annotation.text);
  // Cleared last, so that the report block and the property are written while the conversion still
  // holds this annotation's measures.
  conversion.measures = {};
}

// Needs the rows of all annotations, so it must run after they are written: a target without a row
// is skipped.
void WriteDatumRelationships(Conversion& conversion) {
  std::set<std::pair<const SdaiAppInstance*, const SdaiAppInstance*>> written;
  for (const AnnotationRow& datum : conversion.rows) {
    if (datum.node->type.subtype != kDatum) continue;
    for (const std::uint32_t rank : datum.node->datum_targets) {
      const AnnotationRow* target = conversion.RowOf(rank);
      // The pair is recorded last, once both ends are known to have callouts. A datum that lists
      // targets 4, 4 and 7 gets two relationships, not three.
      if (!target || target->node->type.subtype != kDatumTarget || !datum.callout ||
          !target->callout || !written.emplace(datum.callout, target->callout).second) {
        continue;
      }
      CreateSdaiAnnotationDraughting_Callout_Relationship(conversion.model, "", datum.callout,
                                                          target->callout);
    }
  }
}

}  // namespace pelorin::pmi

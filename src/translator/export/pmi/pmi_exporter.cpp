#include "translator/export/pmi/pmi_exporter.h"

#include <algorithm>
#include <set>

#include "host/base/environment.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin {
namespace {

using pmi::AnnotationRow;
using pmi::Conversion;

// Read once, when the module is loaded; setting the variable keeps a table that nothing was named
// for empty.
const bool kCompleteTableWhenNoneIsNamed =
    !IsEnvSet("VRNDXSTEPQAN_AlwaysCreateMappingTable_OnlyDebug");

constexpr std::string_view kDatum = "QVEX_QAN_SUBTYPE_DatumSimple";
constexpr std::string_view kDatumTarget = "QVEX_QAN_SUBTYPE_DatumTarget";

// What the last conversion leaves for the steps that follow it.
struct LastConversion {
  SdaiAppInstance* main_model = nullptr;
  int annotations = 0;
  std::vector<AnnotationRow> rows;  // only while semantic PMI is exported too
  SdaiAppInstance* default_view = nullptr;
};

LastConversion last;

bool SchemaHasAnnotations() {
  return VRNStepTools::IsAP203Ed2Requested() || VRNStepTools::IsAP214Ed3Requested() ||
         VRNStepTools::IsAP242Requested();
}

bool WritesReportBlocks() {
  return StaticReport() && VRNStepTools::GetStepOptions() &&
         VRNStepOptions::InForce().annotation_report;
}

// Which annotations a plane places; only those are written, for a reader finds no other.
std::vector<bool> PlacedAnnotations(const AnnotationSet& set) {
  std::vector<bool> placed(set.annotations.size());
  for (const AnnotationView& view : set.views) {
    for (const std::uint32_t rank : view.annotations) {
      if (rank < placed.size()) placed[rank] = true;
    }
  }
  return placed;
}

void ReportCounters(const Conversion& conversion) {
  const auto put = [](std::string_view element, ElementStatus status, int count) {
    if (count != 0) PutReport(element, status, count);
  };
  put("View", ElementStatus::kTransferred, conversion.views);
  put("View", ElementStatus::kEmpty, conversion.empty_views);
  put("Annotation", ElementStatus::kTransferred, static_cast<int>(conversion.rows.size()));
  put("Capture", ElementStatus::kTransferred, conversion.captures);
  put("Annotation", ElementStatus::kEmpty, conversion.not_written);
}

void WriteAll(Conversion& conversion) {
  const AnnotationSet& set = conversion.set;
  const std::vector<bool> placed = PlacedAnnotations(set);
  for (std::uint32_t rank = 0; rank < set.annotations.size(); ++rank) {
    if (placed[rank]) {
      pmi::WriteAnnotation(conversion, rank);
      continue;
    }
    PutReport("Annotation", ElementStatus::kDefective);
    PutMsgPars({conversion.part_name, Concat(rank + 1)}, "VRNStepMsg.Exp.QAN_NoView");
  }
  if (!pmi::WritesGeometry() && !conversion.rows.empty()) {
    PutMsgPars({conversion.part_name}, "VRNStepMsg.Exp.QAN_WithoutGeometry");
  }
  for (const AnnotationView& view : set.views) pmi::WriteView(conversion, view);
  for (const SavedView& view : set.saved_views) pmi::WriteCapture(conversion, view);
  if (conversion.form.callouts) pmi::WriteDatumRelationships(conversion);
  if (VRNStepTools::IsAP242Ed2Requested()) {
    pmi::WriteDefaultCapture(conversion);
    return;
  }
  // Only the default view says which annotations are hidden; without it a reader shows them all.
  const auto hidden = std::ranges::count_if(
      conversion.rows, [](const AnnotationRow& row) { return !row.node->visible; });
  if (hidden > 0) {
    PutMsgPars({conversion.part_name, Concat(hidden)}, "VRNStepMsg.Exp.QAN_HiddenShown");
  }
}

}  // namespace

namespace pmi {

SdaiAppInstance* OwnShapeRepresentation(SdaiModel& model, const SdaiAppInstance* shape) {
  for (const SdaiAppInstance* definition :
       model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    if (definition->GetAttr("DEFINITION").AsInstance() == shape) {
      return definition->GetAttr("USED_REPRESENTATION").AsInstance();
    }
  }
  return nullptr;
}

void PmiMeasures::Compose(double length, double area, const VRNMathPoint& point, int pieces,
                          int triangles) {
  if (length > 0) {
    curve_centre = (length * point + curve_length * curve_centre) / (length + curve_length);
  }
  if (area > 0) {
    surface_centre = (area * point + surface_area * surface_centre) / (area + surface_area);
  }
  curve_length += length;
  surface_area += area;
  segments += pieces;
  facets += triangles;
}

Conversion::Conversion(const AnnotationSet& annotations, const PmiTarget& target)
    : set(annotations),
      model(target.model),
      context(target.context),
      shape(target.shape),
      part_name(target.part_name),
      row_of_rank_(annotations.annotations.size(), -1) {
  const bool ap242 = VRNStepTools::IsAP242Requested();
  form.tessellated = ap242 && !IsEnvSet("VRNDXDisableQANStepTess");
  form.callouts = ap242;
  form.occurrence = form.tessellated ? AnnotationOccurrenceKind::kTessellated
                    : ap242          ? AnnotationOccurrenceKind::kCurve
                                     : AnnotationOccurrenceKind::kPlain;
  main_model = CreateSdaiDraughtingModel(model, "", context);
  // The model shows the part too, which also keeps its items from being empty.
  main_model->AddMember("ITEMS", CreateSdaiMappedItem(model, "", PartRepresentation()));
}

const AnnotationRow* Conversion::RowOf(std::uint32_t rank) const {
  if (rank >= row_of_rank_.size() || row_of_rank_[rank] < 0) return nullptr;
  return &rows[row_of_rank_[rank]];
}

void Conversion::AddRow(std::uint32_t rank, const AnnotationRow& row) {
  row_of_rank_[rank] = static_cast<int>(rows.size());
  rows.push_back(row);
}

SdaiAppInstance* Conversion::ShapeRepresentation() {
  if (!shape_representation_) {
    shape_representation_ = VRNQANtoStep::GetShapeRepFromPDS(model, shape);
  }
  return *shape_representation_;
}

SdaiAppInstance* Conversion::PartRepresentation() const {
  return OwnShapeRepresentation(model, shape);
}

SdaiAppInstance* Conversion::LinkedInstance(int id) const {
  SdaiAppInstance* instance = VRNStepTools::GetSTEPGeoByQMKId(id);
  // Geometry that went to another file cannot be linked to from this one.
  return instance && instance->Model() == &model ? instance : nullptr;
}

std::pair<double, double> Conversion::MeasureLinks(const GeometryLinks& links,
                                                   LinkOwner owner) const {
  const bool without_annotation_sets =
      owner == LinkOwner::kSavedView && VRNStepTools::GetSTEPInternalVersion() >= 3;
  double length = 0;
  double area = 0;
  for (const int id : links) {
    if (!LinkedInstance(id)) continue;
    if (without_annotation_sets && VRNStepTools::GetIsGeometryFromAnnotationSetByQMKId(id)) {
      continue;
    }
    if (const std::optional<GeometrySize> size = VRNStepTools::GetQMKGeoByQMKId(id)) {
      length += size->length;
      area += size->area;
    }
  }
  return {length, area};
}

void WriteView(Conversion& conversion, const AnnotationView& view) {
  if (!view.plane.Frame().IsFinite()) return;
  if (view.annotations.empty()) {
    ++conversion.empty_views;
    PutMsgPars({view.name}, "VRNStepMsg.Exp.QAN_EmptyView");
    return;
  }
  std::vector<SdaiAppInstance*> elements;
  std::set<const SdaiAppInstance*> listed;
  for (const std::uint32_t rank : view.annotations) {
    const AnnotationRow* row = conversion.RowOf(rank);
    if (row && listed.insert(row->Shown()).second) elements.push_back(row->Shown());
  }
  SdaiModel& model = conversion.model;
  SdaiAppInstance* plane = CreateSdaiPlane(model, view.name, view.plane);
  SdaiAppInstance* annotation_plane =
      CreateSdaiAnnotationPlane(model, view.name, CreateSdaiPSA(model, Style{}), plane, elements);
  conversion.main_model->AddMember("ITEMS", annotation_plane);
  ++conversion.views;
}

void WriteDatumRelationships(Conversion& conversion) {
  std::set<std::pair<const SdaiAppInstance*, const SdaiAppInstance*>> written;
  for (const AnnotationRow& datum : conversion.rows) {
    if (datum.node->type.subtype != kDatum) continue;
    for (const std::uint32_t rank : datum.node->datum_targets) {
      const AnnotationRow* target = conversion.RowOf(rank);
      if (!target || target->node->type.subtype != kDatumTarget || !datum.callout ||
          !target->callout || !written.emplace(datum.callout, target->callout).second) {
        continue;
      }
      CreateSdaiAnnotationDraughting_Callout_Relationship(conversion.model, "", datum.callout,
                                                          target->callout);
    }
  }
}

}  // namespace pmi

int VRNQANtoStep::Convert(const AnnotationSet* annotations, const PmiTarget& target) {
  last = {};
  if (!SchemaHasAnnotations() || !annotations) return 0;
  const AnnotationSet& set = *annotations;
  if (set.annotations.empty() && set.views.empty() && set.saved_views.empty()) return 0;

  Conversion conversion(set, target);
  const bool blocks = WritesReportBlocks();
  if (blocks) PutCharMsg("<E_QAN>");
  WriteAll(conversion);
  if (blocks) PutCharMsg("</E_QAN>\n");
  if (!conversion.rows.empty()) pmi::WriteConversionProperty(conversion);
  ReportCounters(conversion);

  last.main_model = conversion.main_model;
  last.annotations = static_cast<int>(conversion.rows.size());
  if (VRNStepTools::AreAnnotationsExported() == AnnotationLevel::kBoth) {
    last.rows = std::move(conversion.rows);
  }
  return 1;
}

bool VRNQANtoStep::InitializeMapping(const AnnotationSet* annotations) {
  if (!SchemaHasAnnotations() || !annotations) return false;
  std::vector<int> ids;
  for (const Annotation& annotation : annotations->annotations) {
    ids.insert(ids.end(), annotation.links.begin(), annotation.links.end());
  }
  for (const SavedView& view : annotations->saved_views) {
    if (view.geometry) ids.insert(ids.end(), view.geometry->begin(), view.geometry->end());
  }
  const bool named = VRNStepTools::InitMapping(ids);
  if (!named && kCompleteTableWhenNoneIsNamed) VRNStepTools::SetCompleteTable(true);
  return named;
}

int VRNQANtoStep::GetNumberOfAnno(SdaiAppInstance*& draughting_model) {
  draughting_model = last.main_model;
  return last.annotations;
}

bool VRNQANtoStep::GetListOfAnno(int index, SdaiAppInstance*& callout, const Annotation*& node) {
  if (index < 0 || static_cast<size_t>(index) >= last.rows.size()) return false;
  callout = last.rows[index].callout;
  node = last.rows[index].node;
  return true;
}

void VRNQANtoStep::Forget() { last = {}; }

SdaiAppInstance* VRNQANtoStep::GetDraughtingModelForDefaultSavedView() { return last.default_view; }

namespace pmi {
void KeepDefaultView(SdaiAppInstance* view) { last.default_view = view; }
}  // namespace pmi

SdaiAppInstance* VRNQANtoStep::GetShapeRepFromPDS(SdaiModel& model, const SdaiAppInstance* shape) {
  SdaiAppInstance* own = pmi::OwnShapeRepresentation(model, shape);
  if (!own) return nullptr;
  int related = 0;
  SdaiAppInstance* exact = nullptr;
  for (const SdaiAppInstance* relationship :
       model.GetEntityExtent("SHAPE_REPRESENTATION_RELATIONSHIP")) {
    if (relationship->GetInstanceTypeName() != "SHAPE_REPRESENTATION_RELATIONSHIP") continue;
    SdaiAppInstance* second = relationship->GetAttr("REP_2").AsInstance();
    if (relationship->GetAttr("REP_1").AsInstance() != own || !second) continue;
    ++related;
    exact = second;
  }
  const bool is_bounded = IsKindOf(exact, "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION") ||
                          IsKindOf(exact, "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION");
  return related == 1 && !is_bounded ? exact : own;
}

}  // namespace pelorin

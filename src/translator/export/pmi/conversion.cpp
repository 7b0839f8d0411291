/*
 * Holds what one conversion knows while its stages run, and answers their common questions about
 * rows, links and the part's representations. The constructor settles how the schema holds
 * annotations and makes the main draughting model, so both are there before a stage runs. AddRow
 * records a written annotation and RowOf finds it again by rank, so a stage that looks up rows has
 * to follow the one that adds them. Two free functions search the model for the part's own
 * representation and for the one with its exact geometry.
 */
#include "translator/export/pmi/conversion.h"

#include "host/base/environment.h"
#include "host/step/annotation_writers.h"
#include "host/step/tools.h"

namespace pelorin::pmi {

SdaiAppInstance* OwnShapeRepresentation(SdaiModel& model, const SdaiAppInstance* shape) {
  for (const SdaiAppInstance* definition :
       model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    if (definition->GetAttr("DEFINITION").AsInstance() == shape) {
      return definition->GetAttr("USED_REPRESENTATION").AsInstance();
    }
  }
  return nullptr;
}

// Keeps each centre as a mean weighted by size. With curve_length 2 centred at x = 1, adding
// length 6 at x = 5 gives (6 * 5 + 2 * 1) / 8 = 4, and curve_length becomes 8.
void PmiMeasures::Compose(double length, double area, const VRNMathPoint& point, int pieces,
                          int triangles) {
  // The test also prevents 0 / 0 when the first piece has no length. Such a piece still counts in
  // the segments below.
  if (length > 0) {
    curve_centre = (length * point + curve_length * curve_centre) / (length + curve_length);
  }
  if (area > 0) {
    surface_centre = (area * point + surface_area * surface_centre) / (area + surface_area);
  }
  // The totals grow only after the centres are computed, since the formulas above need the old
  // totals as weights.
  curve_length += length;
  surface_area += area;
  segments += pieces;
  facets += triangles;
}

// The set and the model are held by reference, so both must outlive the conversion. A rank starts
// at -1, which means that no row was written for it.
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
  // AP242 gives kTessellated, or kCurve when the environment variable turns tessellation off;
  // callouts stay on in both cases. Any other schema gives kPlain.
  form.occurrence = form.tessellated ? AnnotationOccurrenceKind::kTessellated
                    : ap242          ? AnnotationOccurrenceKind::kCurve
                                     : AnnotationOccurrenceKind::kPlain;
  main_model = CreateSdaiDraughtingModel(model, "", context);
  // The model shows the part too, which also keeps its items from being empty.
  main_model->AddMember("ITEMS", CreateSdaiMappedItem(model, "", PartRepresentation()));
}

const AnnotationRow* Conversion::RowOf(std::uint32_t rank) const {
  if (rank >= row_of_rank_.size() || row_of_rank_[rank] < 0) return nullptr;
  // This points into a vector that AddRow extends, so the pointer may dangle after the next
  // AddRow.
  return &rows[row_of_rank_[rank]];
}

void Conversion::AddRow(std::uint32_t rank, const AnnotationRow& row) {
  // The index is taken before the push, when the size equals the position that the new row will
  // get. The rank must lie within the set, as it is not checked here.
  row_of_rank_[rank] = static_cast<int>(rows.size());
  rows.push_back(row);
}

SdaiAppInstance* Conversion::ShapeRepresentation() {
  // This tests whether a search was made, not what it found: a null result is kept too and is not
  // searched for again.
  if (!shape_representation_) {
    shape_representation_ = GetShapeRepFromPDS(model, shape);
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

// Returns length first and area second, an order that WriteCaptureProperty relies on. An id that
// is listed twice is counted twice.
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

SdaiAppInstance* GetShapeRepFromPDS(SdaiModel& model, const SdaiAppInstance* shape) {
  SdaiAppInstance* own = OwnShapeRepresentation(model, shape);
  if (!own) return nullptr;
  int related = 0;
  SdaiAppInstance* exact = nullptr;
  for (const SdaiAppInstance* relationship :
       model.GetEntityExtent("SHAPE_REPRESENTATION_RELATIONSHIP")) {
    // The exact type name is compared, so a relationship of a subtype does not count as a link to
    // the exact geometry.
    if (relationship->GetInstanceTypeName() != "SHAPE_REPRESENTATION_RELATIONSHIP") continue;
    SdaiAppInstance* second = relationship->GetAttr("REP_2").AsInstance();
    if (relationship->GetAttr("REP_1").AsInstance() != own || !second) continue;
    ++related;
    exact = second;
  }
  const bool is_bounded = IsKindOf(exact, "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION") ||
                          IsKindOf(exact, "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION");
  // The related representation is taken only when it is the sole one. With none, or with two or
  // more, there is no clear choice and the part's own representation is returned, as it is for the
  // two bounded kinds.
  return related == 1 && !is_bounded ? exact : own;
}
}  // namespace pelorin::pmi

/*
 * Collects the validation values that the model states for annotations, views and the part, and
 * hands them with the computed ones to the current VRNDXAnnotationSetVP. In CreateTableAnno,
 * DeclareComputedValues comes first and creates the entry of each annotation and saved view;
 * ReadValidationProperties then adds the stated values under the same instance number, and
 * DeclareGlobalValues ends with the totals. Stated values gather in the Read fields of the records
 * and in read_annotations_ and read_views_, where a repeated statement is merged with the one
 * before it instead of simply replacing it.
 */
#include <algorithm>

#include "host/exchange/annotation_validation.h"
#include "host/step/placements.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/tools.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

// These names are matched exactly, so another case or spacing is not recognised.
constexpr std::string_view kNumberOfAnnotations = "number of annotations";
constexpr std::string_view kNumberOfViews = "number of views";
constexpr std::string_view kNumberOfSegments = "number of segments";
constexpr std::string_view kNumberOfFacets = "number of facets";

// A centre is a plain point in the record, with kNoCentre standing for none; this turns it into an
// optional, so that the marker is never handed on as a position.
std::optional<VRNMathPoint> Known(const VRNMathPoint& centre) {
  if (centre == kNoCentre) return std::nullopt;
  return centre;
}

bool IsValidationProperty(const SdaiAppInstance* property) {
  if (!property || (!property->TestAttr("NAME") && !property->TestAttr("DEFINITION"))) return false;
  // An absent name is an empty optional, which equals neither text, so a property with only a
  // definition is refused too.
  const auto name = property->GetAttr("NAME").AsString();
  return name == "annotation validation property" || name == "pmi validation property";
}

// A count that a file states, where an int holds it; nothing for an item that states no count.
std::optional<int> StatedCount(const SdaiAppInstance* item) {
  const std::optional<std::int64_t> count = ReadCountItem(item);
  if (!count) return std::nullopt;
  return NarrowStatedCount(*count);
}

// An item of that name states the count, whatever its form: as a description, say, it is no count.
// Each further statement is compared too.
void ReadNamedCount(const SdaiAppInstance& item, std::string_view name, std::string_view count_name,
                    std::optional<int>& count) {
  if (name == count_name)
    count = RestatedCount(count, StatedCount(&item).value_or(kCountNotANumber));
}

// Where the context gives no units the default factors apply, not those of the part or of the
// draughting model.
UnitFactors UnitsOfProperty(const SdaiAppInstance& representation) {
  return VRNSTEPToolsUnit::GetUnitOfContext(representation.GetAttr("CONTEXT_OF_ITEMS").AsInstance())
      .value_or(UnitFactors{});
}

// What the property describes: an annotation, or the part.
const SdaiAppInstance* PropertyTarget(const SdaiAppInstance& property) {
  // A property can reach an annotation through an item within a representation. That is unwrapped
  // only for a callout or an occurrence; with any other item the wrapper itself is the target, and
  // the caller then finds neither a record nor a part for it.
  const SdaiAppInstance* target = property.GetAttr("DEFINITION").AsInstance();
  if (IsKindOf(target, "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION")) {
    const SdaiAppInstance* item = target->GetAttr("ITEM").AsInstance();
    if (IsKindOf(item, "DRAUGHTING_CALLOUT") || IsKindOf(item, "ANNOTATION_OCCURRENCE"))
      return item;
  }
  return target;
}

// What a property's item states by its name: a centre, or a measure of that kind.
struct NamedValue {
  std::string_view name;
  UnitKind kind;  // kOther for a centre
  // Each row of the table below sets one of these two members and leaves the other null;
  // ReadNamedValue relies on that when it takes the centre wherever the amount is null.
  std::optional<double> VRNStpQAN::*amount = nullptr;
  VRNMathPoint VRNStpQAN::*centre = nullptr;
};

// Polyline and tessellated names lead to the same curve fields, so an annotation that states both
// "polyline curve length" and "tessellated curve length" has the second treated as a restatement
// of the first.
constexpr NamedValue kNamedValues[] = {
    {"polyline curve length", UnitKind::kLength, &VRNStpQAN::ReadCurveLength},
    {"tessellated curve length", UnitKind::kLength, &VRNStpQAN::ReadCurveLength},
    {"affected curve length", UnitKind::kLength, &VRNStpQAN::ReadAffectedCurveLength},
    {"tessellated surface area", UnitKind::kArea, &VRNStpQAN::ReadSurfaceArea},
    {"affected area", UnitKind::kArea, &VRNStpQAN::ReadAffectedArea},
    {"polyline centre point", UnitKind::kOther, nullptr, &VRNStpQAN::ReadCurveCentre},
    {"tessellated curve centre point", UnitKind::kOther, nullptr, &VRNStpQAN::ReadCurveCentre},
    {"tessellated surface centre point", UnitKind::kOther, nullptr, &VRNStpQAN::ReadSurfaceCentre},
};

// The measure of that kind that an item states, in mm; one in another form, such as a
// description or an area for a length, is a statement that is no number.
double ReadMeasureOfKind(const SdaiAppInstance& item, UnitKind kind,
                         const SdaiAppInstance& representation) {
  const Quantity measure = ReadStatedMeasure(item, UnitsOfProperty(representation));
  return measure.kind == kind ? measure.value : Quantity::kStatedNoNumber;
}

// In the units of the context of the property's representation, where the item's own are none.
// Each further statement of a value is compared with the first. False for an item of another name.
bool ReadNamedValue(const SdaiAppInstance& item, std::string_view name,
                    const SdaiAppInstance& representation, VRNStpQAN& record) {
  const auto* named = std::ranges::find(kNamedValues, name, &NamedValue::name);
  if (named == std::end(kNamedValues)) return false;
  if (named->amount) {
    std::optional<double>& amount = record.*named->amount;
    amount = RestatedAmount(amount, ReadMeasureOfKind(item, named->kind, representation));
    return true;
  }
  VRNMathPoint& centre = record.*named->centre;
  // A point that cannot be read still counts as a statement: it becomes kStatedNoPoint instead of
  // being skipped.
  const VRNMathPoint point =
      VRNStepReadValidationPoint(&item, UnitsOfProperty(representation)).value_or(kStatedNoPoint);
  // Known gives nothing for the first statement, which keeps the point from being compared with
  // the kNoCentre marker.
  centre = RestatedPoint(Known(centre), point);
  return true;
}

// In the form of the annotation's presentation; links are only the annotation's own.
void DeclareReadValues(VRNDXAnnotationSetVP& set, const VRNStpQAN& record) {
  AnnotationValues read{.curve_centre = Known(record.ReadCurveCentre),
                        .curve_length = record.ReadCurveLength};
  // A polyline annotation leaves these four empty, as DeclareComputedValues does on the computed
  // side, so both sides fill the same fields.
  if (record.IsTessellated != 0) {
    read.facets = record.ReadNbFacets;
    read.segments = record.ReadNbSegments;
    read.surface_area = record.ReadSurfaceArea;
    read.surface_centre = Known(record.ReadSurfaceCentre);
  }
  // LinkDatumTargets appends the links of a datum behind the target's own. With 3 own links and 2
  // from the datum the list holds 5, and only the first 3 are declared.
  set.AddRead_QANVP(
      record.InstanceNumber(), read,
      {.links = std::vector<int>(record.LinkedEntities.begin(),
                                 record.LinkedEntities.begin() + record.NbLinkedEntities()),
       .area = record.ReadAffectedArea,
       .curve_length = record.ReadAffectedCurveLength});
}

AnnotationValues ComputedValues(const VRNStpQAN& record) {
  return {.facets = record.ComputedNbFacets,
          .segments = record.ComputedNbSegments,
          .curve_centre = Known(record.ComputedCurveCentre),
          .surface_area = record.ComputedSurfaceArea,
          .curve_length = record.ComputedCurveLength,
          .surface_centre = Known(record.ComputedSurfaceCentre)};
}

}  // namespace

// Relies on the order of TableAnno: the root at rank 0, then the annotations, the planes and the
// saved views. With 5 annotations and 2 planes, ranks 1 to 5 are declared as annotations, 6 and 7
// are passed over, and 8 onwards are captures. A change to the order in which CreateTableAnno
// builds them must be followed here.
void VRNStepSdaiQAN::DeclareComputedValues() const {
  VRNDXAnnotationSetVP* set = VRNDXAnnotationSetVP::GetCurrentInstance();
  if (!set) return;
  for (int rank = NbRecords() - 1; rank >= 1; --rank) {
    const VRNStpQAN& record = TableAnno[rank];
    const int id = record.InstanceNumber();
    if (rank <= nb_annotations_) {
      const bool is_tessellated = record.IsTessellated != 0;
      set->CreateNewQANVP(id, record.Name, record.ItemName,
                          is_tessellated ? VRNQANKind::kTessellated : VRNQANKind::kPolyline);
      AnnotationValues computed = ComputedValues(record);
      // The designated initialisers drop facets, segments and the surface values, which have no
      // meaning for a polyline.
      if (!is_tessellated)
        computed = {.curve_centre = computed.curve_centre, .curve_length = computed.curve_length};
      set->AddComputed_QANVP(id, computed);
    } else if (rank > nb_annotations_ + nb_annotation_planes_) {
      set->CreateNewQANVP(id, record.Name, record.ItemName, VRNQANKind::kCapture);
      set->AddComputed_Capture_VP(id, record.NbAssociatedAnnotations());
      // The stated values of a view must be in its record by now: ReadValidationProperties runs
      // later and only fills records up to nb_annotations_.
      set->AddRead_Capture_VP(id, {.annotations = record.ReadNbAnnotations,
                                   .links = record.LinkedEntities,
                                   .area = record.ReadAffectedArea,
                                   .curve_length = record.ReadAffectedCurveLength,
                                   .is_geometry_subset = record.IsGeometrySubset});
    }
  }
}

// Adds to what the view already holds, over all representations that the map gives for its
// instance. It reads maps_ without a test, so the maps must have been built.
void VRNStepSdaiQAN::ReadViewProperties(VRNStpQAN& view) const {
  const auto representations = maps_->ElemToVPRepMap.find(view.Instance);
  if (representations == maps_->ElemToVPRepMap.end()) return;
  for (const SdaiAppInstance* representation : representations->second) {
    for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances()) {
      const auto name = item->GetAttr("NAME").AsString().value_or("");
      ReadNamedCount(*item, name, kNumberOfAnnotations, view.ReadNbAnnotations);
      // Either name fills the same field, so a view that states both has the second treated as a
      // restatement. The same holds for the two length names below.
      if (name == "affected area" || name == "visible geometry surface area") {
        view.ReadAffectedArea = RestatedAmount(
            view.ReadAffectedArea, ReadMeasureOfKind(*item, UnitKind::kArea, *representation));
      } else if (name == "affected curve length" || name == "visible geometry curve length") {
        view.ReadAffectedCurveLength =
            RestatedAmount(view.ReadAffectedCurveLength,
                           ReadMeasureOfKind(*item, UnitKind::kLength, *representation));
      }
    }
  }
}

// DeclareNoAnnotations calls this too. With nb_annotations_ at 0 no record can be chosen, so only
// the totals stated by properties of the part are read. The model must be set, but the set may be
// null: the records are filled all the same.
void VRNStepSdaiQAN::ReadValidationProperties() {
  // Cleared here because the merge below would otherwise compare this model's totals with those of
  // an earlier one.
  read_annotations_.reset();
  read_views_.reset();
  VRNDXAnnotationSetVP* set = VRNDXAnnotationSetVP::GetCurrentInstance();
  for (const SdaiAppInstance* link :
       model_->GetEntityExtent("PROPERTY_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* property = link->GetAttr("DEFINITION").AsInstance();
    const SdaiAppInstance* representation = link->GetAttr("USED_REPRESENTATION").AsInstance();
    if (!representation || !IsValidationProperty(property)) continue;
    const SdaiAppInstance* target = PropertyTarget(*property);
    // Rank 0 means that the instance has no record, and ranks past nb_annotations_ belong to
    // planes and views, which are not filled here.
    const int rank = RankOf(target);
    // A property of something that is no annotation is never read into another's record.
    VRNStpQAN* record = rank > 0 && rank <= nb_annotations_ ? &TableAnno[rank] : nullptr;
    // A property of the part goes on with a null record, from which ReadPropertyItem takes the two
    // totals and nothing else.
    const bool is_part = IsKindOf(target, "PRODUCT_DEFINITION_SHAPE");
    if (!record && !is_part) continue;
    if (!IsPropertyInContext(*representation)) continue;
    for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances())
      ReadPropertyItem(*item, *representation, record);
    // Declared after each property, with all that the record has gathered so far: for an
    // annotation with two properties, the second call also carries the values of the first.
    if (set && record) DeclareReadValues(*set, *record);
  }
}

// Tries the item as a count, then as a named measure or centre, and last as free text.
void VRNStepSdaiQAN::ReadPropertyItem(const SdaiAppInstance& item,
                                      const SdaiAppInstance& representation, VRNStpQAN* record) {
  const auto name = item.GetAttr("NAME").AsString().value_or("");
  // A count name ends the method whatever the form of its item. So "number of segments" given as a
  // description is noted as a count that is no number and does not end up in Text.
  if (name == kNumberOfAnnotations || name == kNumberOfViews || name == kNumberOfSegments ||
      name == kNumberOfFacets) {
    // The counts in all, whoever states them.
    ReadNamedCount(item, name, kNumberOfAnnotations, read_annotations_);
    ReadNamedCount(item, name, kNumberOfViews, read_views_);
    if (!record) return;
    ReadNamedCount(item, name, kNumberOfSegments, record->ReadNbSegments);
    ReadNamedCount(item, name, kNumberOfFacets, record->ReadNbFacets);
    return;
  }
  // The call stores the value as well as testing the name, so it must stay behind the null test of
  // the record.
  if (!record || ReadNamedValue(item, name, representation, *record)) return;
  // A description under any other name becomes the text of the annotation; a later one replaces
  // it.
  if (item.IsKindOf("DESCRIPTIVE_REPRESENTATION_ITEM"))
    record->Text = item.GetAttr("DESCRIPTION").Text();
}

// With no context_ set, properties of every context are accepted; otherwise the representation
// must refer to that very instance. The list of items is needed in either case, since the caller
// goes through it.
bool VRNStepSdaiQAN::IsPropertyInContext(const SdaiAppInstance& representation) const {
  if (!representation.TestAttr("CONTEXT_OF_ITEMS") && !representation.TestAttr("ITEMS"))
    return false;
  if (context_ && representation.GetAttr("CONTEXT_OF_ITEMS").AsInstance() != context_) return false;
  return representation.GetAttr("ITEMS").IsAggregate();
}

// Must follow ReadValidationProperties, which fills the two stated totals. DeclareNoAnnotations
// makes the same pair of calls with computed totals of 0.
void VRNStepSdaiQAN::DeclareGlobalValues() const {
  VRNDXAnnotationSetVP* set = VRNDXAnnotationSetVP::GetCurrentInstance();
  if (!set) return;
  set->AddRead_GlobalQANGraphic_VP(read_annotations_, read_views_);
  set->AddComputed_GlobalQANGraphic_VP(nb_annotations_, NbSavedViews());
}

void VRNStepSdaiQAN::DeclareDefaultView(const SdaiAppInstance* view_representation) const {
  VRNDXAnnotationSetVP* set = VRNDXAnnotationSetVP::GetCurrentInstance();
  // Reset leaves maps_ null, and without the maps there is no way from the view to its properties.
  if (!set || !maps_) return;
  const auto properties = maps_->ElemToVPRepMap.find(view_representation);
  if (properties == maps_->ElemToVPRepMap.end()) return;
  // Only the first representation is looked at, and it has to hold exactly one item; with none or
  // several the view is not declared.
  const SdaiAppInstance* representation = properties->second.front();
  const SdaiAggrInstance items = representation->GetAttr("ITEMS").AsAggregate();
  const SdaiAppInstance* item = items.size() == 1 ? items[0].AsInstance() : nullptr;
  if (!item) return;
  // As the only item, a count is accepted under any name. An item that is no count matters only if
  // it is named "number of annotations": it is then kept as a statement that is no number, and the
  // view is still declared.
  std::optional<int> stated = StatedCount(item);
  if (!stated)
    ReadNamedCount(*item, item->GetAttr("NAME").AsString().value_or(""), kNumberOfAnnotations,
                   stated);
  if (!stated) return;
  const int id = static_cast<int>(view_representation->GetInstanceId());
  set->CreateNewQANVP(id, view_representation->GetAttr("NAME").Text(),
                      view_representation->GetInstanceTypeName(), VRNQANKind::kCapture);
  // The view shows its camera and the annotations; one without items shows none.
  const int annotations =
      std::max(static_cast<int>(view_representation->GetAttr("ITEMS").AsAggregate().size()) - 1, 0);
  // A list of 5 items gives 4 annotations. The size is made an int before 1 is taken off, so an
  // empty list gives -1, which is raised to 0.
  set->AddComputed_Capture_VP(id, annotations);
  set->AddRead_Capture_VP(id, {.annotations = stated, .is_default_view = true});
}

}  // namespace pelorin

/*
 * Reads the validation values that a file states for parts, assemblies and single bodies, and
 * compares those of bodies with measured ones. ReadRepresentations gathers an owner's statements
 * from the model's PropertyIndex, ReadItem decides what each item states, and the Restate
 * overloads fold repeated statements into one value. A malformed statement is carried along as a
 * special value instead of being dropped, so that it differs from no statement at all. The index
 * is the state shared by the lookups, which fall back from an owner to its aspects.
 */
#include "host/step/properties/validation_reader.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "host/exchange/validation_report.h"
#include "host/geometry/kernel/measures.h"
#include "host/step/placements.h"
#include "host/step/properties/property_index.h"

namespace pelorin {
namespace {

using Aspects = std::span<const SdaiAppInstance* const>;

// The power to which a length factor is raised when a measure is converted. Other kinds give 0,
// which makes the factor 1.
int Dimension(UnitKind kind) {
  if (kind == UnitKind::kVolume) return 3;
  if (kind == UnitKind::kArea) return 2;
  return kind == UnitKind::kLength ? 1 : 0;
}

// The suffix test takes in POSITIVE_LENGTH_MEASURE as well as LENGTH_MEASURE.
UnitKind KindOfMeasure(std::string_view type) {
  if (type == "VOLUME_MEASURE") return UnitKind::kVolume;
  if (type == "AREA_MEASURE") return UnitKind::kArea;
  return type.ends_with("LENGTH_MEASURE") ? UnitKind::kLength : UnitKind::kOther;
}

// What an item of a validation property states.
enum class Stated : std::uint8_t {
  kNothing,
  kVolume,
  kArea,
  kShellArea,
  kLength,
  kCentroid,
  kShellCentroid,
  kWireCentroid,
  kBoxCorner,
  kFacets,
  kSegments,
};

// For these kinds ReadItem and NoneStated always fill in `point`, and the readers below
// dereference it without a test. A new point kind must be added here.
bool IsPoint(Stated stated) {
  return stated == Stated::kCentroid || stated == Stated::kShellCentroid ||
         stated == Stated::kWireCentroid || stated == Stated::kBoxCorner;
}

// Whether an item that states `stated` is what a representation named for `named` states.
bool Answers(Stated named, Stated stated) {
  // Works one way: a representation named for an area is answered by a shell area, but one named
  // for a shell area is not answered by a plain area.
  if (named == Stated::kArea) return stated == Stated::kArea || stated == Stated::kShellArea;
  if (named == Stated::kCentroid) return IsPoint(stated) && stated != Stated::kBoxCorner;
  return named == stated;
}

// What a name says that an item, or each item of a representation, states. The names of
// tessellated properties begin with "tessellated", and a measure's name may end in "measure".
Stated StatedByName(std::string_view name, bool tessellated) {
  // The numbers are the lengths of the prefix and suffix with their space. "tessellated curve
  // length measure" is cut to "curve length" and so states a length.
  if (tessellated && name.starts_with("tessellated ")) name.remove_prefix(12);
  if (name.ends_with(" measure")) name.remove_suffix(8);
  if (name == "number of facets") return Stated::kFacets;
  if (name == "number of segments") return Stated::kSegments;
  if (name == "bounding box" || name == "bounding box corner point") return Stated::kBoxCorner;
  if (name == "centre point" || name == "centroid") return Stated::kCentroid;
  if (name.ends_with("curve centre point")) return Stated::kWireCentroid;
  // Tessellated values have no separate shell centroid, so there the surface's centre is the
  // centroid.
  if (name.ends_with("surface centre point"))
    return tessellated ? Stated::kCentroid : Stated::kShellCentroid;
  if (name.ends_with("curve length")) return Stated::kLength;
  // Must come before the general area test, which "independent surface area" would pass too. In a
  // tessellated property such an area is ignored instead of being mixed into the whole area.
  if (name.starts_with("independent") && name.ends_with("surface area"))
    return tessellated ? Stated::kNothing : Stated::kShellArea;
  if (name.ends_with("surface area")) return Stated::kArea;
  return name == "volume" && !tessellated ? Stated::kVolume : Stated::kNothing;
}

// Of an item that no name explains: a measure of solids says what it is by its kind.
Stated StatedByKind(UnitKind kind) {
  if (kind == UnitKind::kVolume) return Stated::kVolume;
  if (kind == UnitKind::kArea) return Stated::kArea;
  return kind == UnitKind::kLength ? Stated::kLength : Stated::kNothing;
}

// The kind of measure that an amount must have to be accepted. Points and counts have none and
// give kOther.
UnitKind KindOf(Stated stated) {
  if (stated == Stated::kVolume) return UnitKind::kVolume;
  if (stated == Stated::kArea || stated == Stated::kShellArea) return UnitKind::kArea;
  return stated == Stated::kLength ? UnitKind::kLength : UnitKind::kOther;
}

// One statement of a validation property, in mm. Where the item is not of the form that its
// name asks for, it is a statement that is no number.
struct StatedItem {
  Stated stated = Stated::kNothing;
  VRNUnicodeString name;
  // For a point kind, set even when the item holds no point: then it is kStatedNoPoint.
  std::optional<VRNMathPoint> point;
  std::optional<std::int64_t> count;
  // Holds Quantity::kStatedNoNumber when the measure is of another kind than `stated` asks for,
  // such as a length under the name "volume".
  double amount = 0;
  double unit = 1;  // of length, in its context
};

// The statements of one representation, and what its name says it states.
struct StatedRepresentation {
  VRNUnicodeString name;
  Stated named = Stated::kNothing;
  std::vector<StatedItem> items;

  // Whether one of its items states what its name says.
  bool AnswersItsName() const {
    return std::ranges::any_of(items, [&](const StatedItem& item) {
      return Answers(named, item.stated) && (!IsPoint(item.stated) || item.point.has_value());
    });
  }
};

StatedItem ReadItem(const SdaiAppInstance* item, std::string_view representation_name,
                    const UnitFactors& units, bool tessellated) {
  // Both spellings are brought to "centre", the one that StatedByName knows.
  VRNUnicodeString name = ReplaceAll(PlainName(item), "center", "centre");
  Stated stated = StatedByName(name, tessellated);
  // The item's own name goes first, then that of its representation, then the kind of its measure.
  // An item "surface area" in a representation "volume" therefore states an area.
  if (stated == Stated::kNothing) stated = StatedByName(representation_name, tessellated);
  // An unnamed item takes its representation's name, on which GetAVP relies when it looks for the
  // number of children.
  if (name.empty()) name = representation_name;
  const Quantity quantity = ReadStatedMeasure(*item, units);
  // Left out for tessellated properties, where an unexplained measure stays kNothing.
  if (stated == Stated::kNothing && !tessellated) stated = StatedByKind(quantity.kind);
  StatedItem read{stated,
                  std::move(name),
                  VRNStepReadValidationPoint(item, units),
                  ReadCountItem(item),
                  Quantity::kStatedNoNumber,
                  units.length};
  // Keeps the rule that a point kind has a point to dereference, and marks the statement as
  // faulty.
  if (IsPoint(stated) && !read.point) read.point = kStatedNoPoint;
  if (quantity.kind == KindOf(stated)) read.amount = quantity.value;
  return read;
}

// The owner's properties of that name, each representation once.
std::vector<StatedRepresentation> ReadRepresentations(const PropertyIndex& index,
                                                      const SdaiAppInstance* owner,
                                                      std::string_view property_name,
                                                      bool tessellated = false) {
  std::vector<StatedRepresentation> read;
  std::unordered_set<const SdaiAppInstance*> seen;
  for (const StatedProperty& property : index.Of(owner)) {
    // The name is tested before the insertion, so a representation met under another property's
    // name is not marked as seen. One that two matching properties share is read once and does not
    // count as a restatement.
    if (property.name != property_name || !seen.insert(property.representation).second) continue;
    // Units belong to the representation's context, so two representations of one owner may differ
    // in them.
    const UnitFactors units = UnitsOfRepresentation(property.representation);
    const VRNUnicodeString name =
        ReplaceAll(PlainName(property.representation), "center", "centre");
    StatedRepresentation& representation =
        read.emplace_back(name, StatedByName(name, tessellated), std::vector<StatedItem>());
    for (const SdaiAppInstance* item : property.Items())
      representation.items.push_back(ReadItem(item, name, units, tessellated));
  }
  return read;
}

// A representation's box takes its two corners. Another number of corners, or a corner that is
// no point, makes a box of none.
std::optional<VRNMathBox> ReadBox(const StatedRepresentation& representation) {
  std::vector<VRNMathPoint> corners;
  for (const StatedItem& item : representation.items) {
    if (item.stated == Stated::kBoxCorner) corners.push_back(*item.point);
  }
  // No corners and no name for a box means that no box is stated, which is not a fault. A
  // representation named for a box but without corners goes on to the faulty box below.
  if (corners.empty() && representation.named != Stated::kBoxCorner) return std::nullopt;
  if (corners.size() != 2 || std::ranges::any_of(corners, IsStatedNoPoint))
    return VRNMathBox{.min = kStatedNoPoint, .max = kStatedNoPoint};
  VRNMathBox box;
  box.Add(corners[0]);
  box.Add(corners[1]);
  return box;
}

void Restate(VRNMathBox& box, const VRNMathBox& again) {
  // The first box is taken as it is. Later ones are compared with it corner by corner.
  if (box.IsEmpty()) {
    box = again;
    return;
  }
  box.min = RestatedPoint(box.min, again.min);
  box.max = RestatedPoint(box.max, again.max);
  // A box is of use only with both corners, so a fault in one spoils the other.
  if (IsStatedNoPoint(box.min) || IsStatedNoPoint(box.max)) box.min = box.max = kStatedPointsDiffer;
}

void Restate(std::optional<double>& amount, double again) {
  amount = RestatedAmount(amount, again);
}

void Restate(std::optional<VRNMathPoint>& point, const VRNMathPoint& again) {
  point = RestatedPoint(point, again);
}

// An item that should state a count but has none becomes kCountNotANumber, so it is not lost among
// the good statements.
void Restate(std::optional<std::int64_t>& count, const std::optional<std::int64_t>& again) {
  count = RestatedCount(count, again.value_or(kCountNotANumber));
}

// The value of that kind of a representation whose name states it but whose items state none.
StatedItem NoneStated(Stated named) {
  // Every form of value is filled with its fault, so a visitor can read whichever one suits the
  // kind.
  return {.stated = named,
          .point = IsPoint(named) ? std::optional(kStatedNoPoint) : std::nullopt,
          .count = kCountNotANumber,
          .amount = Quantity::kStatedNoNumber};
}

// Each item, and of each representation named for what none of its items states, that.
template <class Visit>
void ForEachStatement(std::span<const StatedRepresentation> representations, Visit visit) {
  for (const StatedRepresentation& representation : representations) {
    for (const StatedItem& item : representation.items) visit(item);
    // A representation "volume" that holds just an area is visited twice: once for the area, once
    // for a volume that is no number. Boxes are left out because ReadBox already makes a faulty
    // one of them.
    if (representation.named != Stated::kNothing && representation.named != Stated::kBoxCorner &&
        !representation.AnswersItsName())
      visit(NoneStated(representation.named));
  }
}

template <class Values>
void ReadBoxes(std::span<const StatedRepresentation> representations, Values& stated) {
  for (const StatedRepresentation& representation : representations) {
    if (const std::optional<VRNMathBox> box = ReadBox(representation)) Restate(stated.box, *box);
  }
}

VRNDXGvp ReadGvp(const PropertyIndex& index, const SdaiAppInstance* owner) {
  const std::vector<StatedRepresentation> representations =
      ReadRepresentations(index, owner, kGeometricValidation);
  VRNDXGvp stated;
  // Boxes need the corners of a whole representation together, so they are read apart from the
  // visit below, which sees one item at a time.
  ReadBoxes(representations, stated);
  ForEachStatement(representations, [&](const StatedItem& item) {
    switch (item.stated) {
      case Stated::kVolume:
        return Restate(stated.volume, item.amount);
      case Stated::kArea:
        return Restate(stated.area, item.amount);
      case Stated::kShellArea:
        return Restate(stated.shell_area, item.amount);
      case Stated::kLength:
        return Restate(stated.length, item.amount);
      case Stated::kCentroid:
        return Restate(stated.centroid, *item.point);
      case Stated::kShellCentroid:
        return Restate(stated.shell_centroid, *item.point);
      case Stated::kWireCentroid:
        return Restate(stated.wire_centroid, *item.point);
      // Corners end here, as do facet and segment counts, which have no place among these values.
      default:
        return;
    }
  });
  return stated;
}

VRNDXTvp ReadTvp(const PropertyIndex& index, const SdaiAppInstance* owner) {
  const std::vector<StatedRepresentation> representations =
      ReadRepresentations(index, owner, kTessellatedValidation, true);
  VRNDXTvp stated;
  ReadBoxes(representations, stated);
  ForEachStatement(representations, [&](const StatedItem& item) {
    switch (item.stated) {
      case Stated::kFacets:
        return Restate(stated.facets, item.count);
      case Stated::kSegments:
        return Restate(stated.segments, item.count);
      case Stated::kArea:
        return Restate(stated.area, item.amount);
      case Stated::kLength:
        return Restate(stated.length, item.amount);
      case Stated::kCentroid:
        return Restate(stated.centroid, *item.point);
      case Stated::kWireCentroid:
        return Restate(stated.wire_centroid, *item.point);
      // Corners were dealt with by ReadBoxes. The shell kinds and volume do not arise from
      // tessellated names.
      default:
        return;
    }
  });
  return stated;
}

template <class Values>
using Reader = Values (*)(const PropertyIndex&, const SdaiAppInstance*);

// The values of the one candidate that states any; none when several do.
template <class Values>
Values OnlyStated(const PropertyIndex& index, Aspects candidates, Reader<Values> read) {
  Values only;
  for (const SdaiAppInstance* candidate : candidates) {
    const Values values = read(index, candidate);
    if (!values.IsInitialized()) continue;
    // Two candidates with values give nothing, even if they agree, since it cannot be told which
    // one speaks for the owner.
    if (only.IsInitialized()) return {};
    only = values;
  }
  return only;
}

// An item's values are stated on an aspect. So are a part's, by some writers.
template <class Values, Reader<Values> kRead>
Values ReadOwnOrAspects(const PropertyIndex& index, const SdaiAppInstance* owner) {
  // A representation item is looked up through its aspects alone. Any other owner is asked itself
  // first, and its bare aspects count just when it states nothing.
  if (owner->IsKindOf("REPRESENTATION_ITEM"))
    return OnlyStated(index, index.AspectsOfItem(owner->GetInstanceId()), kRead);
  const Values own = kRead(index, owner);
  return own.IsInitialized() ? own : OnlyStated(index, index.BareAspectsOf(owner), kRead);
}

template <class Values, Reader<Values> kRead>
Values ReadStated(SdaiModel& model, const SdaiAppInstance* owner) {
  const PropertyIndex& index = model.Attached<PropertyIndex>();
  constexpr Reader<Values> kReadOwner = ReadOwnOrAspects<Values, kRead>;
  // Without an owner, each definition of the index is tried, with the same fallback to its
  // aspects. A result comes back when exactly one of them states values.
  return owner ? kReadOwner(index, owner) : OnlyStated(index, index.Definitions(), kReadOwner);
}

// Hands all other roots to Measure, so that the result describes this body alone.
VRNDXGvp MeasureBody(const geometry::Shape& shape, geometry::BodyId body) {
  std::vector<geometry::ItemId> others;
  for (const geometry::BodyId root : shape.roots) {
    if (root != body) others.emplace_back(root);
  }
  return VRNDXGvp::Of(geometry::Measure(shape, others));
}

VRNUnicodeString DescribeBody(const geometry::Label& label, Aspects aspects) {
  // Needs at least one aspect. CheckBodies sees to that, as it comes here after an aspect has
  // stated values.
  const SdaiPrimitiveH definition = aspects.front()->GetAttr("OF_SHAPE").GetAttr("DEFINITION");
  return Concat("Body #", label.source, " of ",
                definition.GetAttr("FORMATION").GetAttr("OF_PRODUCT").GetAttr("ID").Text());
}

}  // namespace

VRNDXGvp VRNStepImpGVP::GetGVP(SdaiModel& model, const SdaiAppInstance* owner) {
  return ReadStated<VRNDXGvp, ReadGvp>(model, owner);
}

VRNDXTvp VRNStepImpGVP::GetTVP(SdaiModel& model, const SdaiAppInstance* owner) {
  return ReadStated<VRNDXTvp, ReadTvp>(model, owner);
}

// Reads the owner's own properties, without the fallback to aspects that GetGVP and GetTVP have.
std::optional<AssemblyProperties> VRNStepImpGVP::GetAVP(SdaiModel& model,
                                                        const SdaiAppInstance* owner) {
  constexpr std::string_view kChildren = "number of children";
  const std::vector<StatedRepresentation> representations =
      ReadRepresentations(model.Attached<PropertyIndex>(), owner, kAssemblyValidation);
  const auto names_count = [&](const StatedRepresentation& representation) {
    return representation.name == kChildren ||
           std::ranges::any_of(representation.items,
                               [&](const StatedItem& item) { return item.name == kChildren; });
  };
  // Some systems name the count otherwise: then it is the item that states a count.
  const bool named = std::ranges::any_of(representations, names_count);
  // Once the name is used anywhere, items go by name alone, and a count under another name is
  // ignored. If it is used nowhere, each item that reads as a count is taken.
  std::optional<std::int64_t> children;
  std::optional<VRNMathPoint> centroid;
  double unit = 1;
  for (const StatedRepresentation& representation : representations) {
    bool counted = false;
    bool placed = false;
    for (const StatedItem& item : representation.items) {
      // Any point is taken for the centroid, whatever its item is called. The unit is that of the
      // last one read.
      if (item.point) {
        Restate(centroid, *item.point);
        unit = item.unit;
        placed = true;
      }
      // An item with the right name but no count still goes through Restate, which records a
      // fault.
      if (named ? item.name == kChildren : item.count.has_value()) {
        Restate(children, item.count);
        counted = true;
      }
    }
    // A representation named for a value, of which no item states it, states one that is no number.
    if (representation.name == kChildren && !counted) Restate(children, std::nullopt);
    if (representation.name.ends_with("centroid") && !placed) Restate(centroid, kStatedNoPoint);
  }
  // Faulty values are present too, so they are returned to the caller. Nothing is returned when
  // neither value was mentioned.
  if (!children && !centroid) return std::nullopt;
  return AssemblyProperties{children ? std::optional(NarrowStatedCount(*children)) : std::nullopt,
                            centroid, unit};
}

void VRNStepImpGVP::CheckBodies(SdaiModel& model, const geometry::Shape& shape,
                                const VRNDXGvp& whole) {
  const PropertyIndex& index = model.Attached<PropertyIndex>();
  for (const geometry::BodyId body : shape.roots) {
    // The label's source is the instance id of the body's item in the file, which is how the index
    // finds its aspects.
    const Aspects aspects = index.AspectsOfItem(shape[body].label.source);
    const VRNDXGvp stated = OnlyStated(index, aspects, ReadGvp);
    if (!stated.IsInitialized()) continue;
    // With one root the body is the whole shape, so the values at hand serve. Otherwise measuring
    // waits until the file is known to state something for the body.
    const VRNDXGvp measured = shape.roots.size() == 1 ? whole : MeasureBody(shape, body);
    const VRNUnicodeString subject = DescribeBody(shape[body].label, aspects);
    const Comparison comparison = measured.Equivalent(stated);
    PutMsgGeometricProperties(subject, measured);
    PutMsgGeometricProperties(ValueOrigin::kStated, stated);
    PutMsgCheckProperties(subject, comparison);
    VRNDXGvp::UpdateLastPropertiesStatus(comparison.Status());
  }
}

Quantity ReadStatedMeasure(const SdaiAppInstance& item, const UnitFactors& units) {
  const SdaiPrimitiveH stated = item.GetAttr("VALUE_COMPONENT");
  const UnitKind kind = KindOfMeasure(stated.SelectTypeName());
  // VOLUME_MEASURE('large') is a volume that is no number.
  if (!stated.AsReal() && kind != UnitKind::kOther) return {Quantity::kStatedNoNumber, kind};
  const double value = stated.AsReal().value_or(0);
  const Quantity quantity = VRNSTEPToolsUnit::ReadSdaiMeasureWithUnit(&item).value_or(Quantity());
  // The unit's kind agrees with the measure's type, or the type says nothing of a kind, so the
  // converted quantity stands.
  if (kind == UnitKind::kOther || kind == quantity.kind) return quantity;
  // Here type and unit disagree, as when AREA_MEASURE(6) is given in inches. The quantity reads
  // 152.4 mm, 152.4 / 6 gives 25.4 mm per unit, and the area is 6 * 25.4^2 = 3870.96 mm². A value
  // of 0 would divide by zero, so it takes the context's length unit, as does a unit that is no
  // length.
  const bool has_length_unit = quantity.kind == UnitKind::kLength && value != 0;
  const double millimetres = has_length_unit ? quantity.value / value : units.length;
  return {value * std::pow(millimetres, Dimension(kind)), kind};
}

// Gives nothing for an item that is not of a form that states counts. One that is of such a form
// goes through StatedCountOf even if its value is no number.
std::optional<std::int64_t> ReadCountItem(const SdaiAppInstance* item) {
  if (IsKindOf(item, "INTEGER_REPRESENTATION_ITEM") || IsKindOf(item, "REAL_REPRESENTATION_ITEM"))
    return StatedCountOf(item->GetAttr("THE_VALUE").AsReal());
  const SdaiPrimitiveH value = Attr(item, "VALUE_COMPONENT");
  // A VALUE_REPRESENTATION_ITEM is accepted whatever the type of its value, while other items must
  // hold a COUNT_MEASURE.
  const bool is_count =
      IsKindOf(item, "VALUE_REPRESENTATION_ITEM") || value.SelectTypeName() == "COUNT_MEASURE";
  if (!is_count) return std::nullopt;
  return StatedCountOf(value.AsReal());
}

}  // namespace pelorin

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

int Dimension(UnitKind kind) {
  if (kind == UnitKind::kVolume) return 3;
  if (kind == UnitKind::kArea) return 2;
  return kind == UnitKind::kLength ? 1 : 0;
}

UnitKind KindOfMeasure(std::string_view type) {
  if (type == "VOLUME_MEASURE") return UnitKind::kVolume;
  if (type == "AREA_MEASURE") return UnitKind::kArea;
  return type.ends_with("LENGTH_MEASURE") ? UnitKind::kLength : UnitKind::kOther;
}

// One item of a validation property, in mm.
struct StatedItem {
  VRNUnicodeString name;
  std::optional<VRNMathPoint> point;
  std::optional<std::int64_t> count;
  Quantity quantity;
  double unit = 1;  // of length, in its context
};

// The items of all the owner's properties of that name. An item without a name has its
// representation's.
std::vector<StatedItem> ReadItems(const PropertyIndex& index, const SdaiAppInstance* owner,
                                  std::string_view property_name) {
  std::vector<StatedItem> items;
  std::unordered_set<const SdaiAppInstance*> read;
  for (const StatedProperty& property : index.Of(owner)) {
    if (property.name != property_name || !read.insert(property.representation).second) continue;
    const UnitFactors units = UnitsOfRepresentation(property.representation);
    for (const SdaiAppInstance* item : property.Items()) {
      VRNUnicodeString name = PlainName(item);
      if (name.empty()) name = PlainName(property.representation);
      items.push_back({ReplaceAll(name, "center", "centre"),
                       VRNStepReadValidationPoint(item, units), ReadCountItem(item),
                       ReadStatedMeasure(*item, units), units.length});
    }
  }
  return items;
}

bool IsCentroid(std::string_view name) { return name == "centre point" || name == "centroid"; }

// It takes two corners. A corner that is no point makes a box of none.
VRNMathBox ReadBox(std::span<const StatedItem> items) {
  std::optional<VRNMathPoint> first;
  VRNMathBox box;
  for (const StatedItem& item : items) {
    if (!item.point || item.name != "bounding box corner point") continue;
    if (first) {
      if (IsStatedNoPoint(*first) || IsStatedNoPoint(*item.point))
        return {.min = kStatedNoPoint, .max = kStatedNoPoint};
      box.Add(*first);
      box.Add(*item.point);
      break;
    }
    first = item.point;
  }
  return box;
}

// Of an item of a count's name: one that states no count, such as a description, is no count.
void ReadNamedCount(const StatedItem& item, std::string_view name,
                    std::optional<std::int64_t>& count) {
  if (item.name == name) count = RestatedCount(count, item.count.value_or(kCountNotANumber));
}

VRNDXGvp ReadGvp(const PropertyIndex& index, const SdaiAppInstance* owner) {
  const std::vector<StatedItem> items = ReadItems(index, owner, kGeometricValidation);
  VRNDXGvp stated{.box = ReadBox(items)};
  for (const auto& [name, point, count, quantity, unit] : items) {
    if (quantity.kind == UnitKind::kVolume) stated.volume = quantity.value;
    if (quantity.kind == UnitKind::kLength) stated.length = quantity.value;
    if (quantity.kind == UnitKind::kArea)
      (name.starts_with("independent") ? stated.shell_area : stated.area) = quantity.value;
    if (!point) continue;
    if (IsCentroid(name)) stated.centroid = point;
    if (name.ends_with("surface centre point")) stated.shell_centroid = point;
    if (name.ends_with("curve centre point")) stated.wire_centroid = point;
  }
  return stated;
}

VRNDXTvp ReadTvp(const PropertyIndex& index, const SdaiAppInstance* owner) {
  const std::vector<StatedItem> items = ReadItems(index, owner, kTessellatedValidation);
  VRNDXTvp stated{.box = ReadBox(items)};
  for (const StatedItem& item : items) {
    ReadNamedCount(item, "number of facets", stated.facets);
    ReadNamedCount(item, "number of segments", stated.segments);
  }
  for (const auto& [name, point, count, quantity, unit] : items) {
    // A measure is read by its name as well as its kind: a count given as a length is no curve.
    if (quantity.kind == UnitKind::kArea && name.ends_with("surface area"))
      stated.area = quantity.value;
    if (quantity.kind == UnitKind::kLength && name.ends_with("curve length"))
      stated.length = quantity.value;
    if (!point) continue;
    if (IsCentroid(name) || name.ends_with("surface centre point")) stated.centroid = point;
    if (name.ends_with("curve centre point")) stated.wire_centroid = point;
  }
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
    if (only.IsInitialized()) return {};
    only = values;
  }
  return only;
}

// An item's values are stated on an aspect. So are a part's, by some writers.
template <class Values, Reader<Values> kRead>
Values ReadOwnOrAspects(const PropertyIndex& index, const SdaiAppInstance* owner) {
  if (owner->IsKindOf("REPRESENTATION_ITEM"))
    return OnlyStated(index, index.AspectsOfItem(owner->GetInstanceId()), kRead);
  const Values own = kRead(index, owner);
  return own.IsInitialized() ? own : OnlyStated(index, index.BareAspectsOf(owner), kRead);
}

template <class Values, Reader<Values> kRead>
Values ReadStated(SdaiModel& model, const SdaiAppInstance* owner) {
  const PropertyIndex& index = model.Attached<PropertyIndex>();
  constexpr Reader<Values> kReadOwner = ReadOwnOrAspects<Values, kRead>;
  return owner ? kReadOwner(index, owner) : OnlyStated(index, index.Definitions(), kReadOwner);
}

VRNDXGvp MeasureBody(const geometry::Shape& shape, geometry::BodyId body) {
  std::vector<geometry::ItemId> others;
  for (const geometry::BodyId root : shape.roots) {
    if (root != body) others.emplace_back(root);
  }
  return VRNDXGvp::Of(geometry::Measure(shape, others));
}

VRNUnicodeString DescribeBody(const geometry::Label& label, Aspects aspects) {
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

std::optional<AssemblyProperties> VRNStepImpGVP::GetAVP(SdaiModel& model,
                                                        const SdaiAppInstance* owner) {
  constexpr std::string_view kChildren = "number of children";
  const std::vector<StatedItem> items =
      ReadItems(model.Attached<PropertyIndex>(), owner, kAssemblyValidation);
  // Some systems name the count otherwise: then it is the item that states a count.
  const bool named =
      std::ranges::any_of(items, [&](const auto& item) { return item.name == kChildren; });
  std::optional<std::int64_t> children;
  StatedItem centroid;
  for (const StatedItem& item : items) {
    if (item.point) centroid = item;
    if (named ? item.name == kChildren : item.count.has_value())
      children = RestatedCount(children, item.count.value_or(kCountNotANumber));
  }
  if (!children && !centroid.point) return std::nullopt;
  return AssemblyProperties{children ? std::optional(NarrowStatedCount(*children)) : std::nullopt,
                            centroid.point, centroid.unit};
}

void VRNStepImpGVP::CheckBodies(SdaiModel& model, const geometry::Shape& shape,
                                const VRNDXGvp& whole) {
  const PropertyIndex& index = model.Attached<PropertyIndex>();
  for (const geometry::BodyId body : shape.roots) {
    const Aspects aspects = index.AspectsOfItem(shape[body].label.source);
    const VRNDXGvp stated = OnlyStated(index, aspects, ReadGvp);
    if (!stated.IsInitialized()) continue;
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
  if (kind == UnitKind::kOther || kind == quantity.kind) return quantity;
  const bool has_length_unit = quantity.kind == UnitKind::kLength && value != 0;
  const double millimetres = has_length_unit ? quantity.value / value : units.length;
  return {value * std::pow(millimetres, Dimension(kind)), kind};
}

std::optional<std::int64_t> ReadCountItem(const SdaiAppInstance* item) {
  if (IsKindOf(item, "INTEGER_REPRESENTATION_ITEM") || IsKindOf(item, "REAL_REPRESENTATION_ITEM"))
    return StatedCountOf(item->GetAttr("THE_VALUE").AsReal());
  const SdaiPrimitiveH value = Attr(item, "VALUE_COMPONENT");
  const bool is_count =
      IsKindOf(item, "VALUE_REPRESENTATION_ITEM") || value.SelectTypeName() == "COUNT_MEASURE";
  if (!is_count) return std::nullopt;
  return StatedCountOf(value.AsReal());
}

}  // namespace pelorin

// What the export measures of what it writes, and the tessellated validation properties that
// state it: one for each solid-like item and wire, and one for the part.
#include "host/document/placed_sums.h"
#include "host/step/placements.h"
#include "host/step/properties/property_writers.h"
#include "host/step/properties/validation_writer.h"
#include "translator/export/tessellation/conversion.h"

namespace pelorin::tessellation_export {
namespace {

constexpr std::string_view kTessellatedProperty = "tessellated validation property";

// The items of one property, in the order that readers expect: the curve values of a wire begin
// with its centre, those of a part end with it.
std::vector<SdaiAppInstance*> ValueItems(SdaiModel& model, const SdaiAppInstance* context,
                                         const VRNDXTvp& values, bool of_part) {
  std::vector<SdaiAppInstance*> items;
  // An empty optional compares as less than 0, so this skips both a missing count and a zero one.
  // The same holds for the segments below.
  if (values.facets > 0) {
    items.push_back(CreateSdaiIntegerRepresentationItem(model, "number of facets", *values.facets));
    items.push_back(CreateSdaiMeasureRepresentationItem(
        model, context, "tessellated surface area", values.area.value_or(0), MeasureKind::kArea));
    // Absent when the facets have no area, because Sums::Surface then has nothing to divide by.
    if (values.centroid) {
      items.push_back(
          CreateSdaiCartesianPoint(model, "tessellated surface centre point", *values.centroid));
    }
  }
  if (values.segments > 0) {
    SdaiAppInstance* segments =
        CreateSdaiIntegerRepresentationItem(model, "number of segments", *values.segments);
    SdaiAppInstance* length =
        CreateSdaiMeasureRepresentationItem(model, context, "tessellated curve length",
                                            values.length.value_or(0), MeasureKind::kLength);
    // A missing centre stays in the list as a null, so that both orders below can be written out
    // in full; the nulls are removed before returning.
    SdaiAppInstance* centre =
        values.wire_centroid ? CreateSdaiCartesianPoint(model, "tessellated curve centre point",
                                                        *values.wire_centroid)
                             : nullptr;
    if (of_part) {
      items.insert(items.end(), {segments, length, centre});
    } else {
      items.insert(items.end(), {centre, length, segments});
    }
  }
  // The values of a single item carry a box too, but only the part states it.
  if (of_part && !values.box.IsEmpty()) {
    items.push_back(CreateSdaiCartesianPoint(model, "bounding box corner point", values.box.min));
    items.push_back(CreateSdaiCartesianPoint(model, "bounding box corner point", values.box.max));
  }
  std::erase(items, nullptr);
  return items;
}

void WriteValues(SdaiModel& model, const SdaiAppInstance* context, const SdaiAppInstance* owner,
                 const VRNDXTvp& values, bool of_part) {
  const std::vector<SdaiAppInstance*> items = ValueItems(model, context, values, of_part);
  if (owner && !items.empty())
    WriteProperty(model, {kTessellatedProperty, "", owner}, items, context);
}

}  // namespace

void Sums::AddTriangle(const VRNMathPoint& a, const VRNMathPoint& b, const VRNMathPoint& c) {
  const double triangle = Norm(Cross(b - a, c - a)) / 2;
  ++facets;
  area += triangle;
  // The moment is the triangle's centre times its area, that is (a + b + c) / 3 * area. With legs
  // of 3 and 4 the area is 6 and the corner sum is multiplied by 2. Dividing the total by the
  // total area later gives the common centre. A flat triangle adds no moment, but still counts as
  // a facet and widens the box.
  area_moment += (a + b + c) * (triangle / 3);
  box.Add(a);
  box.Add(b);
  box.Add(c);
}

void Sums::AddSegment(const VRNMathPoint& a, const VRNMathPoint& b) {
  const double segment = Distance(a, b);
  ++segments;
  length += segment;
  // The midpoint weighted by length: from (0, 0, 0) to (2, 0, 0) adds (2, 0, 0), which divided by
  // the length 2 gives the centre (1, 0, 0).
  length_moment += (a + b) * (segment / 2);
  box.Add(a);
  box.Add(b);
}

void Sums::AddPlaced(const Sums& item, const VRNMathTransformation& placement,
                     const std::vector<VRNMathPoint>& points) {
  const VRNMath3x3Matrix& matrix = placement.GetMatrix();
  const VRNMathVector& translation = placement.GetVector();
  facets = AddCounts(facets, item.facets);
  area += item.area;
  // A moment is area times centre, so the shift must be weighted by the area as well. Area 6
  // centred at (1, 0, 0) and moved by (10, 0, 0) gives 6 + 60 = 66, and 66 / 6 = 11. Areas and
  // lengths are added unchanged, so the placement must not scale.
  area_moment += matrix * item.area_moment + translation * item.area;
  segments = AddCounts(segments, item.segments);
  length += item.length;
  length_moment += matrix * item.length_moment + translation * item.length;
  // Points, when given, replace the item's box, because a turned box can reach further than the
  // turned shape inside it.
  if (points.empty() && !item.box.IsEmpty()) box.Add(placement * item.box);
  for (const VRNMathPoint& point : points) box.Add(placement * point);
}

void Sums::Add(const Sums& other, const VRNMathVector& shift) {
  AddPlaced(other, VRNMathTransformation(VRNMath3x3Matrix(), shift), {});
}

VRNDXTvp Sums::Surface() const {
  VRNDXTvp values;
  // Returning with nothing set is what makes ValueItems leave out the surface values.
  if (facets == 0) return values;
  values.facets = static_cast<std::int64_t>(facets);
  values.area = area;
  if (area > 0) values.centroid = area_moment / area;
  values.box = box;
  return values;
}

VRNDXTvp Sums::Curve() const {
  VRNDXTvp values;
  if (segments == 0) return values;
  values.segments = static_cast<std::int64_t>(segments);
  values.length = length;
  if (length > 0) values.wire_centroid = length_moment / length;
  values.box = box;
  return values;
}

VRNDXTvp Sums::All() const {
  VRNDXTvp values = Surface();
  const VRNDXTvp curve = Curve();
  values.segments = curve.segments;
  values.length = curve.length;
  values.wire_centroid = curve.wire_centroid;
  // Set again because Surface leaves the box out when there are no facets; a part made of wires
  // alone would otherwise lose it.
  values.box = box;
  return values;
}

void Conversion::WriteItemProperties(const WrittenItems& items) {
  // Tested before the call, since the shape aspect is requested while the arguments are formed and
  // would have no values to carry.
  if (items.solid && items.sums.area > 0) {
    WriteValues(model_, context_,
                VRNStepWriteServices::CreeShapeAspect(model_, context_, shape_, items.solid),
                items.sums.Surface(), false);
  }
  if (items.wire && items.sums.length > 0) {
    WriteValues(model_, context_,
                VRNStepWriteServices::CreeShapeAspect(model_, context_, shape_, items.wire),
                items.sums.Curve(), false);
  }
}

// States the totals on the shape itself, so part_ must be complete by the time this is called.
void Conversion::WritePartProperties() { WriteValues(model_, context_, shape_, part_.All(), true); }

}  // namespace pelorin::tessellation_export

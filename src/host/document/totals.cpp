/*
 * Totals the counts and the mass properties of a document by walking its product structure from
 * the root. RollUp asks CountsOf or MassOf for a product's own content, then adds each child's sum
 * through the matching Add, which applies the child's placement. Sums are kept in the product's
 * own coordinates, so one sum serves every place where the product is used. Centroids travel as
 * moments, and MeasureContent divides only at the end.
 */
#include "host/document/totals.h"

#include <unordered_map>

#include "host/document/annotations.h"
#include "host/document/exact_part.h"
#include "host/document/mesh.h"
#include "host/document/placed_sums.h"

namespace pelorin {
namespace {

// An amount, and its first moment about the origin.
struct Weighted {
  double amount = 0;
  VRNMathVector moment;

  static Weighted At(double amount, const VRNMathPoint& centre) {
    return {amount, centre * amount};
  }

  // Turns the moment and shifts it by the amount times the translation. An amount of 2 centred at
  // x = 1 has moment 2; moved by 3 without scaling it has 2 + 3 * 2 = 8, so its centre is at 4.
  void Add(const Weighted& child, const VRNMathTransformation& placement, double scale) {
    amount += child.amount * scale;
    moment += (placement.GetMatrix() * child.moment + placement.GetVector() * child.amount) * scale;
  }
};

struct Mass {
  Weighted volume;
  Weighted area;        // of solids and meshes
  Weighted loose_area;  // of exact surfaces that bound no solid
};

void Add(Mass& sum, const Mass& child, const VRNMathTransformation& placement) {
  // A mirroring placement has a negative determinant, but must not subtract volume.
  const double volume_scale = std::abs(placement.GetMatrix().Determinant());
  // Under a uniform scale of 2 the determinant is 8, and the cube root of 64 gives the factor 4
  // for areas.
  const double area_scale = std::cbrt(volume_scale * volume_scale);
  sum.volume.Add(child.volume, placement, volume_scale);
  sum.area.Add(child.area, placement, area_scale);
  sum.loose_area.Add(child.loose_area, placement, area_scale);
}

void Add(Counts& sum, const Counts& child, const VRNMathTransformation& /*placement*/) {
  for (const auto count : {&Counts::solids, &Counts::faces, &Counts::triangles,
                           &Counts::annotations, &Counts::saved_views}) {
    sum.*count = AddCounts(sum.*count, child.*count);
  }
}

Counts CountsOf(const PartContent& content) {
  Counts counts;
  if (content.exact) {
    const geometry::Counts exact = geometry::CountPlaced(content.exact->shape);
    counts.solids = exact.solids;
    counts.faces = exact.faces;
  }
  // Hidden bodies count, as they do in exact geometry.
  if (content.mesh) counts.triangles = content.mesh->Measured(MeshScope::kAll).facets;
  if (content.annotations) {
    counts.annotations = content.annotations->annotations.size();
    counts.saved_views = content.annotations->saved_views.size();
  }
  return counts;
}

Mass MassOf(const PartContent& content) {
  // A mesh counts only where there is no exact geometry, so a part with both is not measured
  // twice; it adds area but no volume.
  if (!content.exact && content.mesh) {
    const MeshMeasures& mesh = content.mesh->Measured(MeshScope::kAll);
    return {{}, Weighted::At(mesh.area, mesh.centroid), {}};
  }
  if (!content.exact) return {};
  const geometry::Measures& exact = content.exact->Measured();
  return {Weighted::At(exact.volume, exact.centroid), Weighted::At(exact.area, exact.centroid),
          Weighted::At(exact.shell_area, exact.shell_centroid)};
}

// Sums a quantity over a structure, visiting each shared product once.
template <class Sum>
class RollUp {
 public:
  explicit RollUp(Sum (*of_part)(const PartContent&)) : of_part_(of_part) {}

  Sum Of(VRNProduct& product) {
    VRNProduct* const reference = product.GetReferenceProduct();
    // An instance with children of its own gives another span than its reference, so it is summed
    // under its own key, as is one without a reference.
    const bool shared =
        reference && reference->GetChildren().data() == product.GetChildren().data();
    const VRNProduct* const key = shared ? reference : &product;
    if (const auto known = sums_.find(key); known != sums_.end()) return known->second;

    const VRNDocument* const shape = product.GetShapeDocument();
    Sum sum = shape ? of_part_(shape->content) : Sum();
    for (const VRNIProduct_var& child : product.GetChildren()) {
      // The placement is applied here, outside the kept sum: a product of 10 solids placed three
      // times is summed once and added three times, giving 30.
      Add(sum, Of(*child), child->GetOccurrence().placement);
    }
    return sums_[key] = sum;
  }

 private:
  Sum (*of_part_)(const PartContent&);
  std::unordered_map<const VRNProduct*, Sum> sums_;
};

}  // namespace

Counts CountContent(VRNDocument& document) { return RollUp(CountsOf).Of(document.RootProduct()); }

MassProperties MeasureContent(VRNDocument& document) {
  const Mass mass = RollUp(MassOf).Of(document.RootProduct());
  // Loose surfaces answer only when no solid or mesh has given any area.
  const Weighted& area = mass.area.amount > 0 ? mass.area : mass.loose_area;
  const Weighted& weight = mass.volume.amount != 0 ? mass.volume : area;
  // With nothing to weigh, the centroid is a default point rather than a division by zero.
  return {mass.volume.amount, area.amount,
          weight.amount != 0 ? weight.moment / weight.amount : VRNMathPoint()};
}

}  // namespace pelorin

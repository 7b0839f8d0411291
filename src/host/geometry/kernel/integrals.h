#pragma once

#include <TopoDS_Face.hxx>

#include "host/geometry/kernel/geometry_builder.h"
#include "host/geometry/kernel/polygon.h"

namespace pelorin::geometry {

// A length, an area or a volume, and its first moment: the amount times the centroid.
struct Mass {
  double amount = 0;
  VRNMathVector moment;

  void Add(const Mass& other, double factor = 1) {
    amount += factor * other.amount;
    moment += factor * other.moment;
  }
  VRNMathPoint Centroid() const { return amount == 0 ? VRNMathPoint() : moment / amount; }
};

// Integrals over a sheet, of its normal n and its points r, taken from an origin nearby.
struct SheetIntegrals {
  Mass area;
  Mass volume;  // of the cone from the origin to the sheet
  // Over a closed shell the first is null, and each component of the second is the volume.
  VRNMathVector normal;  // n
  VRNMathVector flux;    // (r.x n.x, r.y n.y, r.z n.z)

  // Adds a patch at r; `normal` has the length of a unit of weight's area.
  void AddPatch(const VRNMathVector& r, const VRNMathVector& patch_normal, double weight);
  void Add(const SheetIntegrals& other, bool reversed);
};

// These throw Unusable, or the kernel's exceptions.
SheetIntegrals Integrate(const TopoDS_Face& face, const VRNMathPoint& origin);
SheetIntegrals Integrate(const Polygon& polygon, const VRNMathPoint& origin);
Mass Integrate(const Span& span);

}  // namespace pelorin::geometry

// Planes, and the arcs that are drawn in them.
#pragma once

#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "host/math/transformation.h"

namespace pelorin {

constexpr double VRNPI = std::numbers::pi;
constexpr double VRN2PI = 2 * VRNPI;

// A plane with axes of its own. In its coordinates x and y run along its first and second
// directions, and z is the height above it.
class VRNMathPlane {
 public:
  // The xy plane.
  VRNMathPlane() = default;
  // The frame is orthonormal, and its third column is the normal.
  explicit VRNMathPlane(const VRNMathTransformation& frame) : frame_(frame) {}
  // From `a`, with its first direction towards `b`. Nothing for points on one line.
  static std::optional<VRNMathPlane> Through(const VRNMathPoint& a, const VRNMathPoint& b,
                                             const VRNMathPoint& c);

  const VRNMathTransformation& Frame() const { return frame_; }
  const VRNMathPoint& GetOrigin() const { return frame_.GetVector(); }
  VRNMathVector GetFirstDirection() const { return frame_.GetMatrix().Column(0); }
  VRNMathVector GetSecondDirection() const { return frame_.GetMatrix().Column(1); }
  VRNMathVector GetNormal() const { return frame_.GetMatrix().Column(2); }

  VRNMathPoint EvalPoint(const VRNMathPoint& local) const { return frame_ * local; }
  // The inverse of EvalPoint. A height that is only rounding becomes 0.
  VRNMathPoint CoordinatesOf(const VRNMathPoint& point) const;

  // Whichever way each of them faces.
  bool IsParallelTo(const VRNMathPlane& other) const;
  bool CoincidesWith(const VRNMathPlane& other) const;

  auto Fields() { return std::tie(frame_); }

 private:
  VRNMathTransformation frame_;
};

// An arc in a plane's coordinates. It runs anticlockwise from `start` to `end`, in radians.
struct PlaneArc {
  VRNMathPoint centre;
  double radius = 0;
  double start = 0;
  double end = VRN2PI;

  // The angle that it covers, from 0 to a full turn; 0 when its angles are not finite.
  double Sweep() const;
  double Length() const { return Sweep() * radius; }
  VRNMathPoint PointAt(double angle) const;
  VRNMathPoint Centroid() const;
  // Chords whose length differs from the arc's by about a ten-thousandth.
  std::vector<VRNMathPoint> AsPolyline() const;

  auto Fields() { return std::tie(centre, radius, start, end); }
};

}  // namespace pelorin

/*
 * Builds planes from points, measures points and other planes against them, and evaluates arcs in
 * plane coordinates. Near misses are snapped to exact values, a height to 0 and a sweep to VRN2PI;
 * CoincidesWith, Centroid and AsPolyline rely on this when they compare with ==.
 */
#include "host/math/plane.h"

#include <algorithm>

namespace pelorin {
namespace {

constexpr double kSameDistance = 1e-6;   // mm
constexpr double kSameDirection = 1e-6;  // the sine of an angle
// Files state a full turn with few digits.
constexpr double kTurnTolerance = 0.001;
constexpr double kChordAngle = VRN2PI / 128;

}  // namespace

std::optional<VRNMathPlane> VRNMathPlane::Through(const VRNMathPoint& a, const VRNMathPoint& b,
                                                  const VRNMathPoint& c) {
  const std::optional<VRNMathVector> first = DirectionBetween(a, b);
  const std::optional<VRNMathVector> second = DirectionBetween(a, c);
  if (!first || !second) return std::nullopt;
  // Both directions have unit length, so the norm is the sine of the angle between them, however
  // far apart the points are.
  const VRNMathVector normal = Cross(*first, *second);
  if (Norm(normal) < kSameDirection) return std::nullopt;
  return VRNMathPlane(VRNMathTransformation::Frame(a, normal, first));
}

VRNMathPoint VRNMathPlane::CoordinatesOf(const VRNMathPoint& point) const {
  // The matrix is orthonormal, so its transpose is its inverse.
  VRNMathPoint local = frame_.GetMatrix().Transposed() * (point - GetOrigin());
  if (std::abs(local.z) < kSameDistance) local.z = 0;
  return local;
}

bool VRNMathPlane::IsParallelTo(const VRNMathPlane& other) const {
  return Norm(Cross(GetNormal(), other.GetNormal())) < kSameDirection;
}

bool VRNMathPlane::CoincidesWith(const VRNMathPlane& other) const {
  return IsParallelTo(other) && CoordinatesOf(other.GetOrigin()).z == 0;
}

double PlaneArc::Sweep() const {
  const double difference = end - start;
  if (!std::isfinite(difference)) return 0;
  // Must come before the next test, which would take a tiny arc for a full turn.
  if (std::abs(difference) <= kTurnTolerance) return std::max(difference, 0.0);
  if (std::abs(std::remainder(difference, VRN2PI)) <= kTurnTolerance) return VRN2PI;
  const double rest = std::fmod(difference, VRN2PI);
  // fmod keeps the sign: from 3 to 1 the rest is -2, which becomes about 4.283.
  return rest < 0 ? rest + VRN2PI : rest;
}

VRNMathPoint PlaneArc::PointAt(double angle) const {
  return centre + VRNMathVector{std::cos(angle), std::sin(angle), 0} * radius;
}

VRNMathPoint PlaneArc::Centroid() const {
  const double half = Sweep() / 2;
  if (half == VRNPI) return centre;
  // A half turn gives sin(pi / 2) / (pi / 2), about 0.637 of the radius. The 1 avoids dividing by
  // zero for an empty arc.
  const double reach = half > 0 ? std::sin(half) / half : 1;
  return centre + (PointAt(start + half) - centre) * reach;
}

std::vector<VRNMathPoint> PlaneArc::AsPolyline() const {
  const double sweep = Sweep();
  // A quarter turn gives 32 chords and 33 points; an empty arc still gets one chord.
  const int chords = std::max(1, static_cast<int>(std::ceil(sweep / kChordAngle)));
  std::vector<VRNMathPoint> points;
  for (int i = 0; i <= chords; ++i) points.push_back(PointAt(start + sweep * i / chords));
  // Rounding in the sine and cosine could otherwise leave the circle slightly open.
  if (sweep == VRN2PI) points.back() = points.front();
  return points;
}

}  // namespace pelorin

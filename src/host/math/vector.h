/*
 * Supplies the double-precision vector arithmetic, the normalizing functions and the bounding box
 * on which the transformations rest. Lengths all come from Dot by way of Norm, so they square the
 * components; DirectionBetween scales its input first for that reason. A box starts inverted and
 * grows through Add.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace pelorin {

struct VRNMathVector {
  double x = 0;
  double y = 0;
  double z = 0;

  bool operator==(const VRNMathVector&) const = default;
};

// A position, as the vector from the origin.
using VRNMathPoint = VRNMathVector;

constexpr VRNMathVector operator+(const VRNMathVector& a, const VRNMathVector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr VRNMathVector operator-(const VRNMathVector& a, const VRNMathVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Subtracting from zero gives +0 for a zero component, where flipping the sign would give -0.
constexpr VRNMathVector operator-(const VRNMathVector& v) { return VRNMathVector{} - v; }
constexpr VRNMathVector operator*(const VRNMathVector& v, double k) {
  return {v.x * k, v.y * k, v.z * k};
}
constexpr VRNMathVector operator*(double k, const VRNMathVector& v) { return v * k; }
constexpr VRNMathVector operator/(const VRNMathVector& v, double k) {
  return {v.x / k, v.y / k, v.z / k};
}
constexpr VRNMathVector& operator+=(VRNMathVector& a, const VRNMathVector& b) { return a = a + b; }

constexpr double Dot(const VRNMathVector& a, const VRNMathVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: X cross Y is Z. Swapping the arguments flips the result.
constexpr VRNMathVector Cross(const VRNMathVector& a, const VRNMathVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const VRNMathVector& v) { return std::sqrt(Dot(v, v)); }
inline double Distance(const VRNMathPoint& a, const VRNMathPoint& b) { return Norm(a - b); }
inline bool IsFinite(const VRNMathVector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Nothing for a vector that has no direction: zero, or not finite.
inline std::optional<VRNMathVector> Normalized(const VRNMathVector& v) {
  const double length = Norm(v);
  if (length == 0 || !std::isfinite(length)) return std::nullopt;
  return v / length;
}

// From `from` towards `to`, however far apart they are; nothing for the same point, or for points
// whose difference is not finite.
inline std::optional<VRNMathVector> DirectionBetween(const VRNMathPoint& from,
                                                     const VRNMathPoint& to) {
  const VRNMathVector d = to - from;
  const double largest = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
  if (largest == 0 || !std::isfinite(largest)) return std::nullopt;
  // With the largest component brought to 1, the squares in Norm cannot overflow: (3e200, 4e200,
  // 0) becomes (0.75, 1, 0), of length 1.25, and gives (0.6, 0.8, 0). A NaN that std::max passed
  // over is caught by Normalized.
  return Normalized(d / largest);
}

// An axis-aligned box; empty until it has been given a point.
struct VRNMathBox {
  static constexpr double kFar = std::numeric_limits<double>::infinity();

  // The limits start the wrong way round, so that the first finite point replaces both.
  VRNMathPoint min{kFar, kFar, kFar};
  VRNMathPoint max{-kFar, -kFar, -kFar};

  // A box of a single point has min equal to max and is not empty.
  bool IsEmpty() const { return min.x > max.x; }
  double Diagonal() const { return IsEmpty() ? 0 : Distance(min, max); }

  void Add(const VRNMathPoint& p) {
    // A NaN coordinate compares false and leaves its limit as it was.
    min = {p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z};
    max = {p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z};
  }
  void Add(const VRNMathBox& other) {
    // The infinite corners of an empty box would stretch this one without bound.
    if (other.IsEmpty()) return;
    Add(other.min);
    Add(other.max);
  }

  bool operator==(const VRNMathBox&) const = default;
};

}  // namespace pelorin

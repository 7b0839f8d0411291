#pragma once

#include <array>
#include <optional>

#include "host/math/vector.h"

namespace pelorin {

class VRNMath3x3Matrix {
 public:
  using Coefficients = std::array<double, 9>;  // row by row

  // The identity.
  VRNMath3x3Matrix() = default;
  explicit VRNMath3x3Matrix(const Coefficients& rows) : m_(rows) {}
  // From its three columns.
  VRNMath3x3Matrix(const VRNMathVector& x, const VRNMathVector& y, const VRNMathVector& z)
      : m_{x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z} {}

  const Coefficients& GetCoef() const { return m_; }
  VRNMathVector Column(size_t i) const { return {m_[i], m_[3 + i], m_[6 + i]}; }

  double Determinant() const;
  VRNMath3x3Matrix Transposed() const;

  VRNMath3x3Matrix operator*(const VRNMath3x3Matrix& other) const;
  VRNMathVector operator*(const VRNMathVector& v) const {
    return Column(0) * v.x + Column(1) * v.y + Column(2) * v.z;
  }
  bool operator==(const VRNMath3x3Matrix&) const = default;

 private:
  Coefficients m_{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// p' = M p + t. Usually rigid, but it may mirror or scale.
class VRNMathTransformation {
 public:
  // The identity.
  VRNMathTransformation() = default;
  VRNMathTransformation(const VRNMath3x3Matrix& matrix, const VRNMathVector& translation)
      : matrix_(matrix), translation_(translation) {}

  // The right-handed orthonormal frame that ISO 10303-42 builds from an axis (z) and a reference
  // direction (towards x). A direction that is absent or unusable takes the standard's default.
  static VRNMathTransformation Frame(const VRNMathPoint& origin,
                                     const std::optional<VRNMathVector>& axis,
                                     const std::optional<VRNMathVector>& reference);

  const VRNMath3x3Matrix& GetMatrix() const { return matrix_; }
  const VRNMathVector& GetVector() const { return translation_; }

  bool IsIdentity() const { return *this == VRNMathTransformation(); }
  bool IsFinite() const;
  bool IsReflection() const { return matrix_.Determinant() < 0; }
  // Whether it changes some length by more than the tolerance, as a fraction of that length.
  bool IsScaling(double tolerance = 1e-5) const;

  // The inverse of a transformation that does not scale.
  VRNMathTransformation RigidInverse() const;

  // Applies `inner` first.
  VRNMathTransformation operator*(const VRNMathTransformation& inner) const {
    return {matrix_ * inner.matrix_, *this * inner.translation_};
  }
  VRNMathPoint operator*(const VRNMathPoint& p) const { return matrix_ * p + translation_; }
  // The box around the moved corners.
  VRNMathBox operator*(const VRNMathBox& box) const;
  bool operator==(const VRNMathTransformation&) const = default;

 private:
  VRNMath3x3Matrix matrix_;
  VRNMathVector translation_;
};

}  // namespace pelorin

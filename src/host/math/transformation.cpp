/*
 * Does the matrix work by laying Eigen maps over the nine coefficients, and copies results back
 * into plain matrices. Frame turns loose directions into an orthonormal matrix with the help of
 * SquareTo, and boxes are moved corner by corner through the point product.
 */
#include "host/math/transformation.h"

#include <Eigen/Core>
#include <Eigen/LU>

namespace pelorin {
namespace {

using Matrix = Eigen::Matrix<double, 3, 3, Eigen::RowMajor>;

Eigen::Map<const Matrix> View(const VRNMath3x3Matrix& matrix) {
  // The map reads the matrix's own array without copying it, so it must not outlive the matrix.
  // The row-major layout has to match Coefficients.
  return Eigen::Map<const Matrix>(matrix.GetCoef().data());
}

VRNMath3x3Matrix FromEigen(const Matrix& matrix) {
  VRNMath3x3Matrix::Coefficients rows{};
  Eigen::Map<Matrix>(rows.data()) = matrix;
  return VRNMath3x3Matrix(rows);
}

// The unit vector along that part of `direction` which is square to the unit vector `z`.
std::optional<VRNMathVector> SquareTo(const VRNMathVector& z, const VRNMathVector& direction) {
  constexpr double kParallel = 1e-12;
  // A direction without a length becomes `z`, leaves no rest and so fails like a parallel one.
  // With z = (0, 0, 1), (3, 0, 4) gives the rest (0.6, 0, 0) and the result (1, 0, 0).
  const VRNMathVector unit = Normalized(direction).value_or(z);
  const VRNMathVector rest = unit - z * Dot(unit, z);
  return Norm(rest) > kParallel ? Normalized(rest) : std::nullopt;
}

// Correcting what is only rounding would change a frame's last digits at every conversion.
bool AreOrthonormal(const VRNMathVector& a, const VRNMathVector& b) {
  constexpr double kRounding = 1e-14;
  return std::abs(Dot(a, a) - 1) < kRounding && std::abs(Dot(b, b) - 1) < kRounding &&
         std::abs(Dot(a, b)) < kRounding;
}

}  // namespace

double VRNMath3x3Matrix::Determinant() const { return View(*this).determinant(); }

VRNMath3x3Matrix VRNMath3x3Matrix::Transposed() const { return FromEigen(View(*this).transpose()); }

VRNMath3x3Matrix VRNMath3x3Matrix::operator*(const VRNMath3x3Matrix& other) const {
  return FromEigen(View(*this) * View(other));
}

VRNMathTransformation VRNMathTransformation::Frame(const VRNMathPoint& origin,
                                                   const std::optional<VRNMathVector>& axis,
                                                   const std::optional<VRNMathVector>& reference) {
  constexpr VRNMathVector kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
  if (axis && reference && AreOrthonormal(*axis, *reference)) {
    return {VRNMath3x3Matrix(*reference, Cross(*axis, *reference), *axis), origin};
  }
  const VRNMathVector z = Normalized(axis.value_or(kZ)).value_or(kZ);
  std::optional<VRNMathVector> given = SquareTo(z, reference.value_or(kX));
  // X fails only when z runs along it, and then Y is already square to z. Axis (1, 0, 0) without a
  // reference gives x = (0, 1, 0) and y = (0, 0, 1).
  const VRNMathVector x = given ? *given : SquareTo(z, kX).value_or(kY);
  return {VRNMath3x3Matrix(x, Cross(z, x), z), origin};
}

bool VRNMathTransformation::IsFinite() const {
  return View(matrix_).allFinite() && pelorin::IsFinite(translation_);
}

bool VRNMathTransformation::IsScaling(double tolerance) const {
  // The entries of MᵀM are products of two lengths, which doubles a small error.
  const Matrix error = View(matrix_).transpose() * View(matrix_) - Matrix::Identity();
  // The negated comparison lets a NaN maximum count as scaling.
  return !(error.cwiseAbs().maxCoeff() <= 2 * tolerance);
}

VRNMathTransformation VRNMathTransformation::RigidInverse() const {
  const VRNMath3x3Matrix back = matrix_.Transposed();
  // Solving p' = M p + t for p gives Mᵀp' - Mᵀt, as the transpose of a rigid or mirroring matrix
  // is its inverse.
  return {back, -(back * translation_)};
}

VRNMathBox VRNMathTransformation::operator*(const VRNMathBox& box) const {
  VRNMathBox moved;
  // Infinite corners times zero coefficients would give NaN.
  if (box.IsEmpty()) return moved;
  for (const double x : {box.min.x, box.max.x}) {
    for (const double y : {box.min.y, box.max.y}) {
      for (const double z : {box.min.z, box.max.z}) moved.Add(*this * VRNMathPoint{x, y, z});
    }
  }
  return moved;
}

}  // namespace pelorin

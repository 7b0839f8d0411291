/*
 * Builds the kernel's B-spline curves and surfaces from the stored ones. KernelBasis settles the
 * knots of one direction, either merged from those given or implied by the kind, cuts excess
 * multiplicities and records which poles survive. MakeSpline copies those poles with their
 * weights, constructs the spline and checks that its usable range is not empty. A surface does
 * this with one basis for each direction.
 */
#include "host/geometry/kernel/splines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// The knots that ISO 10303-42 gives the kinds of B-spline that store none.
SplineBasis ImpliedBasis(SplineKind kind, int degree, size_t pole_count) {
  const bool uniform = kind == SplineKind::kUniform;
  const bool bezier = kind == SplineKind::kBezier;
  // The multiplicities must sum to poles + degree + 1. For degree 3 and 7 poles that is 11: the
  // uniform kind has 11 knots from -3 to 7, the Bezier kind 3 knots with 4, 3, 4, and the
  // remaining kind 5 knots with 4, 1, 1, 1, 4.
  const size_t count = uniform  ? pole_count + degree + 1
                       : bezier ? (pole_count - 1) / degree + 1
                                : pole_count - degree + 1;
  SplineBasis basis{degree, std::vector(count, bezier ? degree : 1), std::vector<double>(count)};
  std::iota(basis.knots.begin(), basis.knots.end(), uniform ? -degree : 0);
  if (!uniform) basis.multiplicities.front() = basis.multiplicities.back() = degree + 1;
  return basis;
}

SplineBasis WithEqualKnotsMerged(const SplineBasis& given) {
  constexpr double kRounding = 8 * std::numeric_limits<double>::epsilon();
  // The tolerance follows the size of the end knots, as rounding does. There must be at least one
  // knot.
  const double noise = kRounding * (std::abs(given.knots.front()) + std::abs(given.knots.back()));
  SplineBasis merged{.degree = given.degree};
  for (size_t i = 0; i < given.knots.size(); ++i) {
    // Compares with the first knot of the run, not the one just before, so a chain of tiny steps
    // cannot drift into one knot.
    if (i > 0 && given.knots[i] - merged.knots.back() <= noise) {
      merged.multiplicities.back() += given.multiplicities[i];
    } else {
      merged.knots.push_back(given.knots[i]);
      merged.multiplicities.push_back(given.multiplicities[i]);
    }
  }
  return merged;
}

// A basis as the kernel takes it. Writers repeat a knot more often than the degree allows, with
// the pole there repeated too; those poles are dropped.
class KernelBasis {
 public:
  // Only knots of the kind kWithKnots are read; for other kinds just the degree of the given basis
  // counts.
  KernelBasis(SplineKind kind, const SplineBasis& given, size_t pole_count)
      : basis_(kind == SplineKind::kWithKnots ? WithEqualKnotsMerged(given)
                                              : ImpliedBasis(kind, given.degree, pole_count)) {
    std::vector<bool> dropped(pole_count);
    size_t first_of_knot = 0;
    for (size_t i = 0; i < basis_.knots.size(); ++i) {
      int& multiplicity = basis_.multiplicities[i];
      const bool at_end = i == 0 || i + 1 == basis_.knots.size();
      // An end knot may be repeated degree + 1 times, an inner one degree times. With degree 2,
      // multiplicities 3, 3, 3 and 6 poles, the middle knot has an excess of 1, pole 3 is dropped,
      // and 5 poles with 3, 2, 3 remain.
      const int excess = std::max(0, multiplicity - degree() - (at_end ? 1 : 0));
      for (int k = 0; k < excess; ++k) dropped.at(first_of_knot + k) = true;
      // Advances by the multiplicity as given, so it must come before the reduction: the index
      // counts the original poles.
      first_of_knot += multiplicity;
      multiplicity -= excess;
    }
    for (size_t pole = 0; pole < pole_count; ++pole) {
      if (!dropped[pole]) poles_.push_back(pole);
    }
    // A single span already takes degree + 1 poles.
    if (size() <= degree()) throw Unusable("the knots of a B-spline leave it no span");
  }

  int degree() const { return basis_.degree; }
  int size() const { return static_cast<int>(poles_.size()); }
  // Which of the given poles the kernel's is; it counts from 1.
  size_t Pole(int number) const { return poles_[number - 1]; }
  TColStd_Array1OfReal Knots() const { return View(basis_.knots); }
  TColStd_Array1OfInteger Multiplicities() const { return View(basis_.multiplicities); }

 private:
  template <class Value>
  static NCollection_Array1<Value> View(const std::vector<Value>& values) {
    // The array refers to the vector's own memory, so the KernelBasis must outlive it and the
    // vector must not be empty.
    return {values.front(), 1, static_cast<int>(values.size())};
  }

  SplineBasis basis_;
  std::vector<size_t> poles_;
};

double WeightOf(const auto& spline, size_t pole) {
  return spline.weights.empty() ? 1 : spline.weights[pole];
}

void RequireSpan(double first, double last) {
  // Negated so that NaN fails too.
  if (!(first < last)) throw Unusable("the knots of a B-spline leave it no span");
}

}  // namespace

Handle(Geom_BSplineCurve) MakeSpline(const BSplineCurve& spline) {
  const KernelBasis basis(spline.kind, spline.basis, spline.poles.size());
  TColgp_Array1OfPnt poles(1, basis.size());
  TColStd_Array1OfReal weights(1, basis.size());
  for (int i = 1; i <= basis.size(); ++i) {
    poles(i) = ToPoint(spline.poles[basis.Pole(i)]);
    weights(i) = WeightOf(spline, basis.Pole(i));
  }
  auto curve = Make<Geom_BSplineCurve>(poles, weights, basis.Knots(), basis.Multiplicities(),
                                       basis.degree());
  // The usable range can be narrower than the knots: without full multiplicity at the ends, it
  // begins and finishes at inner knots.
  RequireSpan(curve->FirstParameter(), curve->LastParameter());
  return curve;
}

Handle(Geom_BSplineSurface) MakeSpline(const BSplineSurface& spline) {
  const KernelBasis u(spline.kind, spline.u, spline.u_count());
  const KernelBasis v(spline.kind, spline.v, spline.v_count);
  TColgp_Array2OfPnt poles(1, u.size(), 1, v.size());
  TColStd_Array2OfReal weights(1, u.size(), 1, v.size());
  for (int i = 1; i <= u.size(); ++i) {
    for (int j = 1; j <= v.size(); ++j) {
      // Poles are stored with v running fastest: with v_count 4, u index 2 and v index 1 give pole
      // 9.
      const size_t pole = u.Pole(i) * spline.v_count + v.Pole(j);
      poles(i, j) = ToPoint(spline.poles[pole]);
      weights(i, j) = WeightOf(spline, pole);
    }
  }
  auto surface = Make<Geom_BSplineSurface>(poles, weights, u.Knots(), v.Knots(), u.Multiplicities(),
                                           v.Multiplicities(), u.degree(), v.degree());
  RequireSpan(surface->UKnot(surface->FirstUKnotIndex()),
              surface->UKnot(surface->LastUKnotIndex()));
  RequireSpan(surface->VKnot(surface->FirstVKnotIndex()),
              surface->VKnot(surface->LastVKnotIndex()));
  return surface;
}

}  // namespace pelorin::geometry

/*
 * Prepares the breaks and Gauss nodes with which Run integrates piece by piece. Piecewise lays the
 * knots over the range, repeating them for a periodic function, and the number of pieces then sets
 * the order. The breaks must stay sorted, since BreaksBetween finds them by binary search.
 */
#include "host/geometry/kernel/quadrature.h"

#include <cmath>
#include <math.hxx>
#include <math_Vector.hxx>

#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// Few pieces are long ones, and take more nodes each.
int OrderFor(size_t pieces) { return pieces <= 4 ? 10 : pieces <= 16 ? 6 : 4; }

std::vector<double> Repeated(const std::vector<double>& knots, double period, double low,
                             double high) {
  constexpr double kMostBreaks = 1e5;
  // With knots 0, 1, 4, period 4 and range 3 to 9, the first turn is 0 and there are 3 turns,
  // which give 0, 1, 4, 5, 8, 9; Piecewise then keeps 4, 5, 8.
  const double first_turn = std::floor((low - knots.front()) / period);
  const double turns = std::ceil((high - knots.front()) / period) - first_turn;
  // Negated so that a NaN count is refused as well.
  if (!(turns * static_cast<double>(knots.size()) < kMostBreaks)) {
    throw Unusable("it winds round too many times");
  }
  std::vector<double> repeated;
  for (int turn = 0; turn < turns; ++turn) {
    // The last knot of a turn is the first of the next, so it is left out.
    for (const double knot : std::span(knots).first(knots.size() - 1)) {
      repeated.push_back(knot + (first_turn + turn) * period);
    }
  }
  return repeated;
}

std::vector<double> InQuarters(double low, double high) {
  const double step = (high - low) / 4;
  return {low, low + step, low + 2 * step, low + 3 * step, high};
}

}  // namespace

Quadrature::Quadrature(std::vector<double> breaks, int order) : breaks_(std::move(breaks)) {
  math_Vector points(1, order);
  math_Vector weights(1, order);
  math::GaussPoints(order, points);
  math::GaussWeights(order, weights);
  for (int i = 1; i <= order; ++i) nodes_.push_back({points(i), weights(i)});
}

Quadrature Quadrature::Linear() { return {{}, 2}; }

Quadrature Quadrature::Piecewise(std::vector<double> knots, double period, double low,
                                 double high) {
  if (!std::isfinite(high - low)) throw Unusable("its parameters are not finite");
  // Two knots mark no inner break, so quarters stand in for them. Without a period they are taken
  // from the range, as the knots themselves may be infinite.
  if (knots.size() == 2) {
    knots = period > 0 ? InQuarters(knots[0], knots[0] + period) : InQuarters(low, high);
  }
  if (period > 0) knots = Repeated(knots, period, low, high);
  // Run adds the ends of the range itself, so only breaks strictly inside are kept.
  std::erase_if(knots, [=](double knot) { return knot <= low || knot >= high; });
  const int order = OrderFor(knots.size() + 1);
  return {std::move(knots), order};
}

std::span<const double> Quadrature::BreaksBetween(double a, double b) const {
  const auto first = std::upper_bound(breaks_.begin(), breaks_.end(), std::min(a, b));
  return {first, std::lower_bound(first, breaks_.end(), std::max(a, b))};
}

Quadrature Quadrature::Refined(std::vector<double> breaks) const {
  // Equal breaks may remain: the piece between them has no length, so its weights are zero, though
  // Cost counts it.
  breaks.insert(breaks.end(), breaks_.begin(), breaks_.end());
  std::ranges::sort(breaks);
  const int order = OrderFor(breaks.size() + 1);
  return {std::move(breaks), order};
}

}  // namespace pelorin::geometry

#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace pelorin::geometry {

// Gauss-Legendre quadrature of a function that is smooth between given breaks.
class Quadrature {
 public:
  // For a polynomial of low degree.
  static Quadrature Linear();
  // Over [low, high]. The knots are those of one period, when there is one, and may be infinite.
  // Throws Unusable when the range is absurd.
  static Quadrature Piecewise(std::vector<double> knots, double period, double low, double high);

  // How many values it takes over the whole range.
  size_t Cost() const { return (breaks_.size() + 1) * nodes_.size(); }
  // The breaks strictly between two values, in rising order.
  std::span<const double> BreaksBetween(double a, double b) const;
  // The same with more breaks, which it may be handed in any order.
  Quadrature Refined(std::vector<double> breaks) const;

  // Calls add(x, weight). The weights are negative when to < from.
  void Run(double from, double to, auto&& add) const {
    const double sign = to < from ? -1 : 1;
    double start = std::min(from, to);
    const auto run_to = [&](double end) {
      const double half = (end - start) / 2;
      for (const Node& node : nodes_) add(start + half * (1 + node.x), sign * half * node.weight);
      start = end;
    };
    for (const double inner : BreaksBetween(from, to)) run_to(inner);
    run_to(std::max(from, to));
  }

 private:
  struct Node {
    double x = 0;  // in [-1, 1]
    double weight = 0;
  };

  Quadrature(std::vector<double> breaks, int order);

  std::vector<double> breaks_;
  std::vector<Node> nodes_;
};

}  // namespace pelorin::geometry

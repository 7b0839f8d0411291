// Sums over a graph whose nodes are placed in many places, as those of a shared mesh are.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "host/base/errors.h"
#include "host/base/interruption.h"
#include "host/math/points.h"
#include "host/math/transformation.h"

namespace pelorin {

// Counts of what a graph places many times stop at the largest uint64_t.
constexpr std::uint64_t AddCounts(std::uint64_t sum, std::uint64_t more) {
  return sum + std::min(more, std::numeric_limits<std::uint64_t>::max() - sum);
}

// Whether a count can be stated as the signed integer that a file holds.
constexpr bool IsStatable(std::uint64_t count) {
  return count <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// A graph whose placements cannot be measured: they turn its nodes in more different ways than can
// be held, or, composed, go beyond any number.
class TooManyPlacements : public VRNError {
 public:
  using VRNError::VRNError;
};

// A node, or anything else, under one turn: the linear part of its placement.
struct TurnedKey {
  std::uint32_t index;
  VRNMath3x3Matrix::Coefficients turn;
  bool operator==(const TurnedKey&) const = default;
};
struct TurnedKeyHash {
  size_t operator()(const TurnedKey& key) const {
    size_t hash = key.index;
    for (size_t row = 0; row < 9; row += 3) {
      hash = hash * 0x9E3779B97F4A7C15ULL ^
             HashOfPoint(std::array{key.turn[row], key.turn[row + 1], key.turn[row + 2]});
    }
    return hash;
  }
};

// The work of measuring things under many turns. It stops with TooManyPlacements once it is both
// several times what measuring each of them once would be and more than any real file asks: an
// assembly that turns one part a thousand ways measures it a thousand times, while a graph whose
// turns multiply at every level would go on for ever.
class TurnBudget {
 public:
  // `once` is the work of measuring everything once; `at_least` is what any graph may spend.
  TurnBudget(size_t once, size_t at_least)
      : left_(std::max(kTurnsEach * once + kFewTurns, at_least)) {}

  void Spend(size_t work) {
    if (work > left_)
      throw TooManyPlacements("its mesh places its nodes in too many different turns");
    left_ -= work;
    // Measuring may be long even within the budget.
    StopIfInterruptionAsked();
  }

 private:
  static constexpr size_t kTurnsEach = 4;
  static constexpr size_t kFewTurns = size_t{1} << 16;

  size_t left_;
};

// What measuring under many turns may spend: triangles and points, a few seconds' worth; sums kept
// for a node under one turn, some hundreds of megabytes.
constexpr size_t kTurnedWorkAtLeast = size_t{1} << 27;
constexpr size_t kTurnedSumsAtLeast = size_t{1} << 20;

// A node is summed once for each distinct linear part of the placements that reach it; a
// translation moves that sum rather than summing the node again. A graph that places each of its
// 40 levels twice thus costs 40 sums, not 2^40, and its totals come out exact.
//
// `Graph` answers `Sum Own(std::uint32_t node, const VRNMath3x3Matrix& turn)`, the node's own
// content turned, and `ForEachChild(std::uint32_t node, visit)`, which calls
// `visit(std::uint32_t child, const VRNMathTransformation& placement)`. `Sum` answers
// `Add(const Sum& other, const VRNMathVector& shift)`. A graph has no cycle.
template <class Graph, class Sum>
class PlacedSums {
 public:
  // A graph of `nodes` nodes may hold a few sums for each, as many as its nodes' turns need.
  PlacedSums(Graph& graph, size_t nodes) : graph_(graph), budget_(nodes, kTurnedSumsAtLeast) {}

  Sum Of(std::uint32_t node, const VRNMathTransformation& placement) {
    Sum sum;
    sum.Add(Turned(node, placement.GetMatrix()), placement.GetVector());
    return sum;
  }

 private:
  Sum Turned(std::uint32_t node, const VRNMath3x3Matrix& turn) {
    const TurnedKey key{node, turn.GetCoef()};
    if (const auto known = sums_.find(key); known != sums_.end()) return known->second;
    budget_.Spend(1);
    // A turn that is no number would never be found again.
    if (!VRNMathTransformation(turn, {}).IsFinite()) {
      throw TooManyPlacements("its mesh's placements, composed, go beyond any number");
    }
    Sum sum = graph_.Own(node, turn);
    graph_.ForEachChild(node, [&](std::uint32_t child, const VRNMathTransformation& placement) {
      sum.Add(Turned(child, turn * placement.GetMatrix()), turn * placement.GetVector());
    });
    return sums_.emplace(key, sum).first->second;
  }

  Graph& graph_;
  TurnBudget budget_;
  std::unordered_map<TurnedKey, Sum, TurnedKeyHash> sums_;
};

}  // namespace pelorin

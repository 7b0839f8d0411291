// Sums over a graph whose nodes are placed in many places, as those of a shared mesh are.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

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

// A child under one whole placement.
struct PlacedKey {
  TurnedKey turned;
  std::array<double, 3> shift;
  bool operator==(const PlacedKey&) const = default;

  static PlacedKey Of(std::uint32_t child, const VRNMathTransformation& placement) {
    const VRNMathVector& shift = placement.GetVector();
    return {{child, placement.GetMatrix().GetCoef()}, {shift.x, shift.y, shift.z}};
  }
};
struct PlacedKeyHash {
  size_t operator()(const PlacedKey& key) const {
    return TurnedKeyHash()(key.turned) * 0x9E3779B97F4A7C15ULL ^ HashOfPoint(key.shift);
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
// 40 levels twice thus costs 40 sums, not 2^40, and its totals come out exact. Nodes that hold the
// same (their own content, and the same children at the same placements) are summed as one, and a
// child that a node places several times at one placement, itself or one that holds the same, is
// one visit that counts as many: the work is bounded by the sums made and the distinct uses that
// each of them visits, so by the budget.
//
// `Graph` answers `Sum Own(std::uint32_t node, const VRNMath3x3Matrix& turn)`, the node's own
// content turned; `std::uint64_t OwnKey(std::uint32_t node)`, equal for nodes whose own content is
// the same; and `ForEachChild(std::uint32_t node, visit)`, which calls
// `visit(std::uint32_t child, const VRNMathTransformation& placement)`. `Sum` answers
// `Add(const Sum& other, const VRNMathVector& shift)`. A graph has no cycle.
template <class Graph, class Sum>
class PlacedSums {
 public:
  // A graph of `nodes` nodes may hold a few sums for each, and visit each of its uses a few times,
  // as many as its nodes' turns need.
  PlacedSums(Graph& graph, size_t nodes) : PlacedSums(graph, UsesOf(graph, nodes).Folded()) {}

  Sum Of(std::uint32_t node, const VRNMathTransformation& placement) {
    Sum sum;
    sum.Add(Turned(alike_.at(node), placement.GetMatrix()), placement.GetVector());
    return sum;
  }

 private:
  // A child where a node places it, and how many times the node places it there.
  struct Use {
    std::uint32_t child;
    VRNMathTransformation placement;
    std::uint64_t times;
    bool operator==(const Use&) const = default;
  };
  using Uses = std::vector<std::vector<Use>>;
  struct Folding {
    Uses uses;
    std::vector<std::uint32_t> alike;  // of each node, the node that is summed for it
  };

  PlacedSums(Graph& graph, Folding folding)
      : graph_(graph),
        uses_(std::move(folding.uses)),
        alike_(std::move(folding.alike)),
        budget_(WorkOnce(uses_), kTurnedSumsAtLeast) {}

  // Each node's uses, each of the first of the nodes alike to its child: a child placed again at
  // one placement, or one that holds the same as a child placed there, is folded into that use. A
  // node that holds nothing but one child where it stands is alike to that child, so a graph that
  // puts a frame of its own around each item is summed as one that places the item itself.
  class UsesOf {
   public:
    UsesOf(Graph& graph, size_t nodes) : graph_(graph), uses_(nodes), alike_(nodes, kUnknown) {}

    Folding Folded() && {
      for (std::uint32_t node = 0; node < uses_.size(); ++node) Settle(node);
      return {std::move(uses_), std::move(alike_)};
    }

   private:
    static constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();

    // The node and all below it, children first: a graph may be deeper than a call stack.
    void Settle(std::uint32_t top) {
      std::vector<std::uint32_t> pending{top};
      while (!pending.empty()) {
        const std::uint32_t node = pending.back();
        if (alike_[node] != kUnknown) {
          pending.pop_back();
          continue;
        }
        const size_t before = pending.size();
        graph_.ForEachChild(node, [&](std::uint32_t child, const VRNMathTransformation&) {
          if (alike_[child] == kUnknown) pending.push_back(child);
        });
        if (pending.size() > before) continue;
        pending.pop_back();
        alike_[node] = AlikeOf(node);
      }
    }

    // The first node that holds the same as this one, whose children are settled.
    std::uint32_t AlikeOf(std::uint32_t node) {
      std::vector<Use> listed;
      graph_.ForEachChild(node, [&](std::uint32_t child, const VRNMathTransformation& placement) {
        listed.push_back({alike_[child], placement, 1});
      });
      uses_[node] = listed.size() > 1 ? FoldedUses(std::move(listed)) : std::move(listed);
      const std::uint64_t own = graph_.OwnKey(node);
      if (own == 0 && uses_[node].size() == 1 && uses_[node].front().times == 1 &&
          uses_[node].front().placement.IsIdentity()) {
        return uses_[node].front().child;
      }
      std::vector<std::uint32_t>& alike = by_hash_[HashOf(own, uses_[node])];
      for (const std::uint32_t known : alike) {
        if (graph_.OwnKey(known) == own && uses_[known] == uses_[node]) return known;
      }
      alike.push_back(node);
      return node;
    }

    static std::vector<Use> FoldedUses(std::vector<Use> listed) {
      std::vector<Use> folded;
      std::unordered_map<PlacedKey, size_t, PlacedKeyHash> first;
      for (const Use& use : listed) {
        const auto [known, added] =
            first.try_emplace(PlacedKey::Of(use.child, use.placement), folded.size());
        if (added) {
          folded.push_back(use);
        } else {
          ++folded[known->second].times;
        }
      }
      return folded;
    }

    static size_t HashOf(std::uint64_t own, const std::vector<Use>& uses) {
      size_t hash = std::hash<std::uint64_t>()(own);
      for (const Use& use : uses) {
        hash = hash * 0x9E3779B97F4A7C15ULL ^
               PlacedKeyHash()(PlacedKey::Of(use.child, use.placement)) ^ use.times;
      }
      return hash;
    }

    Graph& graph_;
    Uses uses_;
    std::vector<std::uint32_t> alike_;  // of each node, its first alike
    std::unordered_map<size_t, std::vector<std::uint32_t>> by_hash_;  // the first of each alike
  };

  static size_t WorkOnce(const Uses& uses) {
    size_t work = uses.size();
    for (const std::vector<Use>& of_node : uses) work += of_node.size();
    return work;
  }

  Sum Turned(std::uint32_t node, const VRNMath3x3Matrix& turn) {
    const TurnedKey key{node, turn.GetCoef()};
    if (const auto known = sums_.find(key); known != sums_.end()) return known->second;
    budget_.Spend(1 + uses_[node].size());
    // A turn that is no number would never be found again.
    if (!VRNMathTransformation(turn, {}).IsFinite()) {
      throw TooManyPlacements("its mesh's placements, composed, go beyond any number");
    }
    Sum sum = graph_.Own(node, turn);
    for (const Use& use : uses_[node]) {
      const Sum child = Turned(use.child, turn * use.placement.GetMatrix());
      sum.Add(use.times == 1 ? child : Copies(child, use.times), turn * use.placement.GetVector());
    }
    return sums_.emplace(key, sum).first->second;
  }

  // `times` copies of `one` in one place, in a few additions.
  static Sum Copies(const Sum& one, std::uint64_t times) {
    Sum copies;
    Sum power = one;
    for (; times > 0; times >>= 1) {
      if (times & 1) copies.Add(power, {});
      if (times > 1) {
        const Sum half = power;
        power.Add(half, {});
      }
    }
    return copies;
  }

  Graph& graph_;
  Uses uses_;
  std::vector<std::uint32_t> alike_;
  TurnBudget budget_;
  std::unordered_map<TurnedKey, Sum, TurnedKeyHash> sums_;
};

}  // namespace pelorin

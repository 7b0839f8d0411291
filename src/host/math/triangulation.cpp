// Fills outlines in one sweep from left to right, which cuts the region into monotone strips and
// each strip into triangles as it goes.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "host/math/outlines.h"

namespace pelorin {
namespace {

using Vertex = std::uint32_t;  // vertices are numbered from left to right
using Place = std::array<double, 2>;

enum class Side : bool { kLower, kUpper };

// What is left to fill of a strip: a concave chain along one of its sides.
struct Funnel {
  std::vector<Vertex> chain;
  Side side = Side::kLower;
};

// The inside between two edges. Two strips that have met stay apart until the next vertex.
struct Span {
  Funnel lower;
  std::optional<Funnel> upper;
};

struct ActiveEdge {
  Vertex from = 0;
  Vertex to = 0;
  std::unique_ptr<Span> above;  // null where the outside lies above it
};

// Drops the coordinate along which the normal is longest, and keeps anticlockwise as it is.
Place Flattened(const VRNMathPoint& point, const VRNMathVector& normal) {
  const double longest = std::max({std::abs(normal.x), std::abs(normal.y), std::abs(normal.z)});
  if (std::abs(normal.z) == longest) return {point.x, normal.z > 0 ? point.y : -point.y};
  if (std::abs(normal.y) == longest) return {point.z, normal.y > 0 ? point.x : -point.x};
  return {point.y, normal.x > 0 ? point.z : -point.z};
}

class Sweep {
 public:
  // Of an outer loop and its holes.
  Sweep(std::span<const Outline> piece, const VRNMathVector& normal) {
    std::map<Place, Vertex> vertices;
    for (const Outline& loop : piece) {
      for (const VRNMathPoint& point : loop.points) vertices[Flattened(point, normal)];
    }
    for (auto& [place, vertex] : vertices) {
      vertex = static_cast<Vertex>(places_.size());
      places_.push_back(place);
    }
    region_.points.resize(places_.size());
    ends_.resize(places_.size());
    for (const Outline& loop : piece) {
      if (loop.points.empty()) continue;
      Vertex previous = vertices[Flattened(loop.points.back(), normal)];
      for (const VRNMathPoint& point : loop.points) {
        const Vertex vertex = vertices[Flattened(point, normal)];
        region_.points[vertex] = point;
        if (vertex != previous)
          ends_[std::min(vertex, previous)].push_back(std::max(vertex, previous));
        previous = vertex;
      }
    }
  }

  // Nothing when edges cross, for then some are not found where they end.
  std::optional<FilledRegion> Run() && {
    for (Vertex vertex = 0; vertex < places_.size(); ++vertex) {
      if (!Visit(vertex)) return std::nullopt;
    }
    return active_.empty() ? std::optional(std::move(region_)) : std::nullopt;
  }

 private:
  // Positive when the way from a over b to c turns left.
  double Turn(Vertex a, Vertex b, Vertex c) const {
    if (b == c) return 0;
    const auto [x, y] = places_[a];
    return (places_[b][0] - x) * (places_[c][1] - y) - (places_[b][1] - y) * (places_[c][0] - x);
  }

  void Emit(Vertex a, Vertex b, Vertex c) {
    const double turn = Turn(a, b, c);
    if (turn != 0) region_.triangles.push_back({a, turn > 0 ? b : c, turn > 0 ? c : b});
  }

  void Close(const Funnel& funnel, Vertex vertex) {
    for (size_t i = 1; i < funnel.chain.size(); ++i)
      Emit(funnel.chain[i - 1], funnel.chain[i], vertex);
  }

  Funnel Extended(Funnel funnel, Vertex vertex, Side side) {
    std::vector<Vertex>& chain = funnel.chain;
    if (side != funnel.side) {
      Close(funnel, vertex);
      return {{chain.back(), vertex}, side};
    }
    const double inwards = side == Side::kLower ? 1 : -1;
    while (chain.size() > 1 && inwards * Turn(chain.end()[-2], chain.back(), vertex) > 0) {
      Emit(chain.end()[-2], chain.back(), vertex);
      chain.pop_back();
    }
    chain.push_back(vertex);
    return funnel;
  }

  // The strip that goes on from a vertex on that side of the span.
  std::optional<Funnel> Continued(Span* span, Vertex vertex, Side side) {
    if (!span) return std::nullopt;
    if (!span->upper) return Extended(std::move(span->lower), vertex, side);
    if (side == Side::kLower) std::swap(span->lower, *span->upper);
    Close(*span->upper, vertex);
    return Extended(std::move(span->lower), vertex, side);
  }

  struct Strips {
    std::optional<Funnel> below;
    std::optional<Funnel> above;
  };

  // The strips on either side of a vertex that lies within the span.
  Strips Split(Span* span, Vertex vertex) {
    if (!span) return {};
    if (!span->upper) {
      span->upper = Funnel{{span->lower.chain.back()}};
      if (span->lower.side == Side::kLower) std::swap(span->lower, *span->upper);
    }
    return {Extended(std::move(span->lower), vertex, Side::kUpper),
            Extended(std::move(*span->upper), vertex, Side::kLower)};
  }

  // Ends the edges at the vertex. One that only passes through it starts there anew.
  Strips EndEdges(std::span<ActiveEdge> edges, Span* below, Vertex vertex) {
    for (const ActiveEdge& edge : edges) {
      if (edge.to > vertex) ends_[vertex].push_back(edge.to);
      if (!edge.above || &edge == &edges.back()) continue;
      Close(edge.above->lower, vertex);
      if (edge.above->upper) Close(*edge.above->upper, vertex);
    }
    return {Continued(below, vertex, Side::kUpper),
            Continued(edges.back().above.get(), vertex, Side::kLower)};
  }

  // From the lowest to the highest.
  std::vector<ActiveEdge> StartEdges(Vertex vertex, bool inside_below) const {
    std::multimap<double, Vertex> by_angle;
    const auto [x, y] = places_[vertex];
    for (const Vertex end : ends_[vertex])
      by_angle.emplace(std::atan2(places_[end][1] - y, places_[end][0] - x), end);
    std::vector<ActiveEdge> edges;
    bool inside = inside_below;
    for (const auto& [angle, end] : by_angle) {
      inside = !inside;
      edges.push_back(
          {vertex, end, inside ? std::make_unique<Span>(Span{{{vertex}}, {}}) : nullptr});
    }
    return edges;
  }

  size_t CountEdgesBelow(Vertex vertex) const {
    size_t low = 0;
    for (size_t high = active_.size(); low < high;) {
      const size_t middle = (low + high) / 2;
      if (Turn(active_[middle].from, active_[middle].to, vertex) > 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }

  bool Visit(Vertex vertex) {
    const auto first = active_.begin() + static_cast<std::ptrdiff_t>(CountEdgesBelow(vertex));
    const auto last = std::find_if(first, active_.end(), [&](const ActiveEdge& edge) {
      return edge.to < vertex || Turn(edge.from, edge.to, vertex) != 0;
    });
    Span* const below = first == active_.begin() ? nullptr : first[-1].above.get();
    Strips strips = first == last ? Split(below, vertex) : EndEdges({first, last}, below, vertex);
    std::vector<ActiveEdge> started = StartEdges(vertex, below != nullptr);

    Span* const above = started.empty() ? below : started.back().above.get();
    if ((above != nullptr) != strips.above.has_value()) return false;
    if (below) *below = {std::move(*strips.below), {}};
    if (above && above == below) {
      above->upper = std::move(strips.above);
    } else if (above) {
      above->lower = std::move(*strips.above);
    }
    active_.insert(active_.erase(first, last), std::move_iterator(started.begin()),
                   std::move_iterator(started.end()));
    return true;
  }

  std::vector<Place> places_;
  std::vector<std::vector<Vertex>> ends_;  // of the edges that start at each vertex
  std::vector<ActiveEdge> active_;         // from the lowest to the highest
  FilledRegion region_;
};

void Append(FilledRegion& region, const FilledRegion& piece) {
  const auto offset = static_cast<Vertex>(region.points.size());
  region.points.insert(region.points.end(), piece.points.begin(), piece.points.end());
  for (const auto& [a, b, c] : piece.triangles)
    region.triangles.push_back({a + offset, b + offset, c + offset});
}

}  // namespace

FilledRegion Triangulate(std::span<const Outline> outlines) {
  FilledRegion region;
  for (auto outer = outlines.begin(); outer != outlines.end();) {
    const auto next = std::find_if(outer + 1, outlines.end(),
                                   [](const Outline& outline) { return !outline.is_hole; });
    if (const auto piece = Sweep({outer, next}, outer->AreaVector()).Run()) Append(region, *piece);
    outer = next;
  }
  return region;
}

}  // namespace pelorin

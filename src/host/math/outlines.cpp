/*
 * Turns triangles into the closed loops that bound them. Run welds points at one place, splits the
 * triangles into pieces and gives each to OutlinesOf, which winds its triangles alike, cancels the
 * inner edges, walks the rest into loops and marks the holes. Vertices stay positions in
 * region.points throughout and are used without a range test, so HasSoundIndexes must hold before
 * Run is called.
 */
#include "host/math/outlines.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

namespace pelorin {
namespace {

using Triangle = FilledRegion::Triangle;
using Triangles = std::vector<Triangle>;
using Vertex = std::uint32_t;
using Edge = std::pair<Vertex, Vertex>;

constexpr double kSameArea = 1e-6;  // as a fraction

std::array<Edge, 3> EdgesOf(const Triangle& triangle) {
  const auto [a, b, c] = triangle;
  return {Edge{a, b}, Edge{b, c}, Edge{c, a}};
}

// The triangles that have an area, with one vertex for all the points at one place.
Triangles Welded(const FilledRegion& region) {
  std::map<std::array<double, 3>, Vertex> vertices;
  Triangles welded;
  for (Triangle triangle : region.triangles) {
    // Written so that a NaN area is dropped too. The corners of a triangle that stays are at three
    // different places, so welding never gives it an edge from a vertex to itself.
    if (!(Norm(region.AreaVector(triangle)) > 0)) continue;
    for (Vertex& vertex : triangle) {
      const VRNMathPoint& point = region.points[vertex];
      // The first vertex seen at a place stands for the others: if points 2 and 5 are equal and 2
      // comes first, 5 becomes 2. Coordinates must match exactly.
      vertex = vertices.try_emplace({point.x, point.y, point.z}, vertex).first->second;
    }
    welded.push_back(triangle);
  }
  return welded;
}

// The sets of triangles that hang together by their edges.
std::vector<Triangles> PiecesOf(const Triangles& triangles) {
  std::vector<size_t> parents(triangles.size());
  std::iota(parents.begin(), parents.end(), 0);
  const auto root_of = [&](size_t i) {
    while (parents[i] != i) i = parents[i] = parents[parents[i]];
    return i;
  };
  // Each edge remembers its first triangle, and later users join that one's set. std::minmax drops
  // the direction, so winding does not matter yet. Triangles that share only a vertex are not
  // joined by it.
  std::map<Edge, size_t> first_users;
  for (size_t i = 0; i < triangles.size(); ++i) {
    for (const auto& [from, to] : EdgesOf(triangles[i])) {
      const size_t neighbour = first_users.try_emplace(std::minmax(from, to), i).first->second;
      const size_t root = root_of(neighbour);
      parents[root_of(i)] = root;
    }
  }
  std::vector<Triangles> pieces;
  std::unordered_map<size_t, size_t> ranks;
  for (size_t i = 0; i < triangles.size(); ++i) {
    const auto [rank, is_new] = ranks.try_emplace(root_of(i), pieces.size());
    if (is_new) pieces.emplace_back();
    pieces[rank->second].push_back(triangles[i]);
  }
  return pieces;
}

// The edges that remain once those which run against each other have cancelled out.
std::multimap<Vertex, Vertex> BoundaryOf(const Triangles& piece) {
  // Triangles (0, 1, 2) and (0, 2, 3) use edge 0-2 once each way, so it sums to 0 and goes. An
  // edge used twice the same way has a balance of 2 and is kept twice, hence the multimap.
  std::map<Edge, int> balances;
  for (const Triangle& triangle : piece) {
    for (const auto& [from, to] : EdgesOf(triangle))
      balances[std::minmax(from, to)] += from < to ? 1 : -1;
  }
  std::multimap<Vertex, Vertex> boundary;
  for (const auto& [edge, balance] : balances) {
    for (int i = 0; i < std::abs(balance); ++i)
      boundary.insert(balance > 0 ? edge : Edge{edge.second, edge.first});
  }
  return boundary;
}

// As many edges leave each vertex as reach it, so every walk comes back to itself.
std::vector<Outline> LoopsOf(std::multimap<Vertex, Vertex> edges,
                             std::span<const VRNMathPoint> points) {
  std::vector<Outline> loops;
  std::vector<Vertex> path;
  std::unordered_map<Vertex, size_t> places;
  Vertex at = 0;
  while (!edges.empty()) {
    if (path.empty()) at = edges.begin()->first;
    places[at] = path.size();
    path.push_back(at);
    at = edges.extract(at).mapped();
    const auto met = places.find(at);
    if (met == places.end()) continue;
    // The path from the met vertex on is a loop. With path 0 1 2 3 4 and a step back to 2, the
    // loop is 2 3 4, the path shrinks to 0 1, and the walk goes on from 2.
    const size_t first = met->second;
    Outline& loop = loops.emplace_back();
    for (const Vertex vertex : std::span(path).subspan(first)) {
      loop.points.push_back(points[vertex]);
      places.erase(vertex);
    }
    path.resize(first);
  }
  return loops;
}

std::vector<Outline> OutlinesOf(const FilledRegion& region, Triangles piece) {
  const auto area_of = [&](const Triangle& triangle) { return Norm(region.AreaVector(triangle)); };
  // The largest triangle decides which way the piece faces. std::ranges::max needs at least one,
  // and PiecesOf makes no empty piece.
  const VRNMathVector normal = region.AreaVector(std::ranges::max(piece, {}, area_of));
  double area = 0;
  for (Triangle& triangle : piece) {
    // Neighbours wound alike run along their shared edge in opposite directions, which BoundaryOf
    // needs to cancel it.
    if (Dot(region.AreaVector(triangle), normal) < 0) std::swap(triangle[1], triangle[2]);
    area += area_of(triangle);
  }
  std::vector<Outline> loops = LoopsOf(BoundaryOf(piece), region.points);
  for (Outline& loop : loops) loop.is_hole = !(Dot(loop.AreaVector(), normal) > 0);
  std::ranges::stable_partition(loops, [](const Outline& loop) { return !loop.is_hole; });
  // For an area of 100 the two may differ by 0.0001. Beyond that the loops do not describe the
  // piece, and each triangle becomes an outline of its own.
  if (std::abs(Triangulate(loops).Area() - area) <= kSameArea * area) return loops;

  loops.clear();
  for (const auto& [a, b, c] : piece)
    loops.push_back({{region.points[a], region.points[b], region.points[c]}});
  return loops;
}

}  // namespace

bool FilledRegion::HasSoundIndexes() const {
  return std::ranges::all_of(triangles, [this](const Triangle& triangle) {
    return std::ranges::max(triangle) < points.size();
  });
}

VRNMathVector FilledRegion::AreaVector(const Triangle& triangle) const {
  const auto [a, b, c] = triangle;
  return Cross(points[b] - points[a], points[c] - points[a]) / 2;
}

double FilledRegion::Area() const {
  double area = 0;
  for (const Triangle& triangle : triangles) area += Norm(AreaVector(triangle));
  return area;
}

VRNMathVector Outline::AreaVector() const {
  VRNMathVector sum;
  // A fan from the first point. In a concave loop the parts outside it count with the opposite
  // sign and cancel. A unit square gives (1 + 1) / 2 = 1.
  for (size_t i = 2; i < points.size(); ++i)
    sum += Cross(points[i - 1] - points[0], points[i] - points[0]);
  return sum / 2;
}

std::vector<Outline> VRNPolyGetHolesOper::Run(const FilledRegion& region) {
  std::vector<Outline> outlines;
  for (Triangles& piece : PiecesOf(Welded(region))) {
    std::ranges::move(OutlinesOf(region, std::move(piece)), std::back_inserter(outlines));
  }
  return outlines;
}

}  // namespace pelorin

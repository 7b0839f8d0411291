#include "host/geometry/kernel/triangle_mending.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace pelorin::geometry {
namespace {

// A side of a triangle, or a segment of a run, from one point to the next.
using Side = uint64_t;

Side SideOf(uint32_t from, uint32_t to) { return uint64_t{from} << 32 | to; }
Side Reversed(Side side) { return side << 32 | side >> 32; }
uint32_t From(Side side) { return static_cast<uint32_t>(side >> 32); }
uint32_t To(Side side) { return static_cast<uint32_t>(side); }

// How many triangles have each side.
using SideCounts = std::unordered_map<Side, int>;
using Boundary = std::unordered_set<Side>;

template <class Visit>
void ForEachSide(const Corners& corners, Visit visit) {
  for (size_t k = 0; k < 3; ++k) visit(SideOf(corners[k], corners[(k + 1) % 3]));
}

SideCounts CountSides(const std::vector<Corners>& triangles) {
  SideCounts counts;
  for (const Corners& corners : triangles) ForEachSide(corners, [&](Side side) { ++counts[side]; });
  return counts;
}

int CountOf(const SideCounts& counts, Side side) {
  const auto found = counts.find(side);
  return found == counts.end() ? 0 : found->second;
}

template <class Visit>
void ForEachSegment(const EdgeRun& run, bool forward, Visit visit) {
  for (size_t i = 1; i < run.nodes.size(); ++i) {
    const uint32_t a = run.nodes[i - 1];
    const uint32_t b = run.nodes[i];
    if (a != b) visit(forward ? SideOf(a, b) : SideOf(b, a));
  }
}

// How many more triangles go round the run's segments in its order than against it.
int Agreement(const EdgeRun& run, const SideCounts& counts) {
  int agreeing = 0;
  ForEachSegment(run, true, [&](Side segment) {
    agreeing += CountOf(counts, segment) - CountOf(counts, Reversed(segment));
  });
  return agreeing;
}

// The runs that follow each other end to end round one loop of the boundary, or along a chain
// that does not close; with whether each is taken in its order.
struct Course {
  std::vector<std::pair<size_t, bool>> runs;
  bool closed = false;
};

Course CourseFrom(size_t start, std::span<const EdgeRun> runs,
                  const std::unordered_multimap<uint32_t, size_t>& by_end,
                  std::vector<bool>& taken) {
  Course course;
  bool forward = runs[start].forward;
  const uint32_t first = forward ? runs[start].nodes.front() : runs[start].nodes.back();
  for (size_t run = start;;) {
    taken[run] = true;
    course.runs.emplace_back(run, forward);
    const uint32_t end = forward ? runs[run].nodes.back() : runs[run].nodes.front();
    if (end == first) {
      course.closed = true;
      return course;
    }
    const auto [begin, stop] = by_end.equal_range(end);
    const auto next =
        std::find_if(begin, stop, [&](const auto& entry) { return !taken[entry.second]; });
    if (next == stop) return course;
    run = next->second;
    forward = runs[run].nodes.front() == end;
  }
}

// The segments of the runs, each in the direction that the triangles next to it must take. The
// direction of a loop of the boundary is the one that most triangles along it take, so that a few
// triangles astray do not turn it; a run outside any loop goes its own way.
Boundary DirectedBoundary(std::span<const EdgeRun> runs, const SideCounts& counts) {
  std::unordered_multimap<uint32_t, size_t> by_end;
  for (size_t i = 0; i < runs.size(); ++i) {
    by_end.emplace(runs[i].nodes.front(), i);
    if (runs[i].nodes.back() != runs[i].nodes.front()) by_end.emplace(runs[i].nodes.back(), i);
  }
  Boundary boundary;
  std::vector<bool> taken(runs.size());
  for (size_t start = 0; start < runs.size(); ++start) {
    if (taken[start]) continue;
    const Course course = CourseFrom(start, runs, by_end, taken);
    std::vector<int> agreements;
    int agreeing = 0;
    for (const auto& [run, forward] : course.runs) {
      const int along = agreements.emplace_back(Agreement(runs[run], counts));
      agreeing += forward ? along : -along;
    }
    for (size_t i = 0; i < course.runs.size(); ++i) {
      const auto& [run, forward] = course.runs[i];
      const int along = agreements[i];
      const bool in_order =
          course.closed ? forward == (agreeing >= 0) : (along != 0 ? along > 0 : runs[run].forward);
      ForEachSegment(runs[run], in_order, [&](Side segment) { boundary.insert(segment); });
    }
  }
  return boundary;
}

// A segment that the boundary runs along both ways, as a slit does, has triangles on both sides.
bool IsBeyond(const Corners& corners, const Boundary& boundary) {
  bool beyond = false;
  ForEachSide(corners, [&](Side side) {
    beyond = beyond || (boundary.contains(Reversed(side)) && !boundary.contains(side));
  });
  return beyond;
}

// The sides that the filling triangles must have: the segments that no triangle has, and the far
// sides of the triangles' free sides that lie inside the face.
std::vector<Side> GapSides(const Boundary& boundary, const SideCounts& counts) {
  std::vector<Side> gap;
  for (const Side segment : boundary) {
    if (CountOf(counts, segment) == 0) gap.push_back(segment);
  }
  for (const auto& [side, count] : counts) {
    if (!counts.contains(Reversed(side)) && !boundary.contains(side)) gap.push_back(Reversed(side));
  }
  return gap;
}

// The closed loops that the sides make; a loop that passes a point twice is cut there in two.
// Sides that lead nowhere are left out.
std::vector<std::vector<uint32_t>> LoopsOf(const std::vector<Side>& sides) {
  std::multimap<uint32_t, uint32_t> next;
  for (const Side side : sides) next.emplace(From(side), To(side));
  std::vector<std::vector<uint32_t>> loops;
  while (!next.empty()) {
    std::vector<uint32_t> path{next.begin()->first};
    for (auto it = next.find(path.back()); it != next.end(); it = next.find(path.back())) {
      const uint32_t to = it->second;
      next.erase(it);
      const auto seen = std::ranges::find(path, to);
      if (seen == path.end()) {
        path.push_back(to);
        continue;
      }
      if (path.end() - seen >= 3) loops.emplace_back(seen, path.end());
      path.erase(seen + 1, path.end());
    }
  }
  return loops;
}

// Whether a segment of an edge is a side of the loop. A loop of triangle sides alone may be the
// boundary of an edge whose points the mesher does not tell, as well as a gap.
bool RunsBeside(const std::vector<uint32_t>& loop, const Boundary& boundary) {
  for (size_t i = 0; i < loop.size(); ++i) {
    if (boundary.contains(SideOf(loop[i], loop[(i + 1) % loop.size()]))) return true;
  }
  return false;
}

// Positive where the corner at b turns anticlockwise.
double Turn(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

bool IsInside(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  return Turn(a, b, p) > 0 && Turn(b, c, p) > 0 && Turn(c, a, p) > 0;
}

// Cuts off the corners of the loop, anticlockwise as the triangles are, one by one. Where no
// corner is convex and empty, as in a loop that crosses itself in a cusp, the least concave goes.
std::vector<Corners> Fill(std::vector<uint32_t> loop, std::span<const PlanePoint> nodes) {
  std::vector<Corners> made;
  const auto at = [&](size_t i) -> const PlanePoint& { return nodes[loop[i % loop.size()]]; };
  while (loop.size() >= 3) {
    size_t chosen = 0;
    double straightest = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < loop.size(); ++i) {
      const size_t prev = i + loop.size() - 1;
      const double turn = Turn(at(prev), at(i), at(i + 1));
      if (turn > 0 && std::ranges::none_of(loop, [&](uint32_t other) {
            return IsInside(nodes[other], at(prev), at(i), at(i + 1));
          })) {
        chosen = i;
        break;
      }
      if (turn > straightest) {
        straightest = turn;
        chosen = i;
      }
    }
    const size_t prev = (chosen + loop.size() - 1) % loop.size();
    made.push_back({loop[prev], loop[chosen], loop[(chosen + 1) % loop.size()]});
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return made;
}

}  // namespace

bool MeetBoundary(std::span<const PlanePoint> nodes, std::span<const EdgeRun> runs,
                  std::vector<Corners>& triangles) {
  SideCounts counts = CountSides(triangles);
  const Boundary boundary = DirectedBoundary(runs, counts);
  const size_t dropped =
      std::erase_if(triangles, [&](const Corners& corners) { return IsBeyond(corners, boundary); });
  if (dropped > 0) counts = CountSides(triangles);
  const std::vector<Side> gap = GapSides(boundary, counts);
  bool filled = false;
  for (const std::vector<uint32_t>& loop : LoopsOf(gap)) {
    if (!RunsBeside(loop, boundary)) continue;
    std::ranges::move(Fill(loop, nodes), std::back_inserter(triangles));
    filled = true;
  }
  return dropped > 0 || filled;
}

}  // namespace pelorin::geometry

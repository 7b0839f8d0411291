/*
 * Looks for faults in how a shape's tables fit together, and reports the first it finds.
 * RangeCheck walks the shape's fields to test indexes and codes, the splines are then tested for
 * matching counts, and NestingCheck last follows the references between rows. The order matters:
 * NestingCheck addresses its vectors with indexes that it does not test itself.
 */
#include <algorithm>
#include <concepts>

#include "host/base/text.h"
#include "host/geometry/checks.h"
#include "host/geometry/field_walk.h"

namespace pelorin::geometry {
namespace {

// The last value of each code. A code that is missing here does not compile.
constexpr auto kLastCodes = std::tuple(
    Logical::kUnknown, SplineKind::kBezier, KnotType::kUnspecified, CurveForm::kUnspecified,
    TrimPreference::kUnspecified, Transition::kSameGradientSameCurvature,
    CompositeKind::kOuterBoundary, SurfaceCurveKind::kBounded, SurfaceCurveMaster::kPCurve2,
    SurfaceForm::kUnspecified, FaceKind::kPlain, ShellKind::kFaceSet, WireKind::kVertexShell);

// Fields() is not const, hence the cast; the table comes back const. The lookup is by type, so a
// shape can hold only one table for each row type.
template <class Row>
const Table<Row>& TableOf(const Shape& shape) {
  return std::get<Table<Row>&>(const_cast<Shape&>(shape).Fields());
}

// Finds indexes and codes that are out of range.
struct RangeCheck {
  const Shape& shape;
  bool sound = true;

  template <class Row>
  void operator()(Index<Row> index) {
    sound &= TableOf<Row>(shape).Has(index) && index.value < ItemId::kMaxRows;
  }
  void operator()(NameId name) { sound &= !name || shape.names.Has(name); }
  template <class Code>
  requires std::is_enum_v<Code>
  void operator()(Code code) { sound &= code <= std::get<Code>(kLastCodes); }
  // A null index fails the test above, but a plain face may lack a surface, so faces are taken
  // apart here. A surface that is given is checked whatever the kind.
  void operator()(const std::same_as<Face> auto& face) {
    WalkFields(face.label, *this);
    WalkFields(face.kind, *this);
    WalkFields(face.bounds, *this);
    if (face.surface || face.kind != FaceKind::kPlain) (*this)(face.surface);
  }
};

bool WeightsFit(const auto& spline) {
  return spline.weights.empty() || spline.weights.size() == spline.poles.size();
}

bool HasRaggedSpline(const Shape& shape) {
  const auto ragged_curve = [](const Curve& curve) {
    const auto* spline = std::get_if<BSplineCurve>(&curve.geometry);
    return spline && !WeightsFit(*spline);
  };
  const auto ragged_surface = [](const Surface& surface) {
    const auto* spline = std::get_if<BSplineSurface>(&surface.geometry);
    // u_count() rounds down, so 7 poles with a v_count of 3 give 2 * 3 = 6, and the mismatch
    // shows.
    return spline &&
           (!WeightsFit(*spline) || spline->u_count() * spline->v_count != spline->poles.size());
  };
  return std::ranges::any_of(shape.curves, ragged_curve) ||
         std::ranges::any_of(shape.surfaces, ragged_surface);
}

// Measures how deeply rows of the given kinds nest. A cycle shows as endless depth.
template <class... Rows>
class NestingCheck {
 public:
  explicit NestingCheck(const Shape& shape, int limit)
      : shape_(shape),
        limit_(limit),
        heights_(Heights<Rows>{std::vector<int>(TableOf<Rows>(shape).size())}...) {}

  bool Passes() {
    (VisitAll<Rows>(), ...);
    return !too_deep_;
  }

  template <class Row>
  requires(std::same_as<Row, Rows> || ...) void operator()(Index<Row> index) {
    // A known height is reused. If A uses B and B uses C, they get 3, 2 and 1; a later row that
    // uses A comes to 1 + 3 = 4 without walking A again. In a cycle the height is still 0 on
    // return to the row, so depth_ grows until the limit stops the recursion.
    int& height = std::get<Heights<Row>>(heights_).of_rows[index.value];
    too_deep_ |= depth_ + std::max(height, 1) > limit_;
    if (too_deep_) return;
    if (height == 0) {
      // tallest_ holds the tallest row so far under one parent, so the siblings' value is set
      // aside during the walk.
      const int of_siblings = std::exchange(tallest_, 0);
      ++depth_;
      WalkFields(shape_[index], *this);
      --depth_;
      height = std::exchange(tallest_, of_siblings) + 1;
    }
    tallest_ = std::max(tallest_, height);
  }

 private:
  template <class Row>
  struct Heights {
    std::vector<int> of_rows;  // 0 until known
  };

  template <class Row>
  void VisitAll() {
    for (uint32_t row = 0; row < TableOf<Row>(shape_).size(); ++row) (*this)(Index<Row>{row});
  }

  const Shape& shape_;
  int limit_;
  std::tuple<Heights<Rows>...> heights_;
  int depth_ = 0;
  int tallest_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::optional<std::string> FindStructuralFault(const Shape& shape) {
  RangeCheck ranges{shape};
  WalkFields(shape, ranges);
  if (!ranges.sound) return "an index or a code is out of range";
  if (HasRaggedSpline(shape)) return "the poles and weights of a B-spline do not fit each other";
  // A row that nests nothing has height 1, hence the + 1.
  if (!NestingCheck<Curve, Surface>(shape, kMaxNesting + 1).Passes()) {
    return Concat("curves or surfaces form a cycle, or nest more than ", kMaxNesting, " deep");
  }
  // Each level is a mapped item and its map.
  if (!NestingCheck<Body, Map>(shape, 2 * kMaxNesting + 1).Passes()) {
    return Concat("mapped items form a cycle, or nest more than ", kMaxNesting, " deep");
  }
  return std::nullopt;
}

}  // namespace pelorin::geometry

/*
 * Finds the boxes of spans and faces, the parameter window of a face, and how far a boundary
 * advances in the parameters. The box of a face starts with its edges; unless the surface is ruled
 * along v, BulgeFinder then looks for points that stand out of it. It samples the window on a
 * grid, climbs from promising nodes, and adds a top only if the boundary does not exclude it.
 */
#include "host/geometry/kernel/bounds.h"

#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <array>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

constexpr std::array<VRNMathVector, 6> kDirections{
    {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

double ReachOf(const VRNMathBox& box, const VRNMathVector& direction) {
  if (box.IsEmpty()) return -VRNMathBox::kFar;
  // Two corners are enough only because each direction runs along an axis. A box from x = 2 to x =
  // 5 reaches 5 along +x and -2 along -x.
  return std::max(Dot(box.min, direction), Dot(box.max, direction));
}

// Finds where a face bulges out of the box of its edges: from each node of a grid that is higher
// than its neighbours, it climbs to the top. The kernel's own search ignores the boundary.
class BulgeFinder {
 public:
  BulgeFinder(const TopoDS_Face& face, const GeomAdaptor_Surface& surface)
      : face_(face), surface_(surface), window_(WindowOf(face)) {
    for (int i = 0; i <= kCells; ++i) {
      // Stored row by row, 13 nodes each, which the index in MayTop depends on.
      for (int j = 0; j <= kCells; ++j) grid_.push_back(At(i, j));
    }
  }

  void Widen(VRNMathBox& box) {
    for (const VRNMathVector& direction : kDirections) {
      for (int i = 0; i <= kCells; ++i) {
        for (int j = 0; j <= kCells; ++j) {
          // The reach is read anew for each node, so a top already added lets MayTop dismiss
          // others on the same bulge.
          if (!MayTop(i, j, direction, ReachOf(box, direction))) continue;
          const gp_XY top = Climb(gp_XY(i, j), direction);
          const VRNMathPoint point = At(top.X(), top.Y());
          // The window is a rectangle around the boundary, so a top may lie in a hole or outside
          // the face.
          if (Dot(point, direction) > ReachOf(box, direction) + kFlat && IsInside(top))
            box.Add(point);
        }
      }
    }
  }

 private:
  static constexpr int kCells = 12;
  static constexpr double kFlat = 1e-6;

  gp_Pnt2d Parameters(double i, double j) const {
    return {std::lerp(window_.u1, window_.u2, i / kCells),
            std::lerp(window_.v1, window_.v2, j / kCells)};
  }
  VRNMathPoint At(double i, double j) const {
    const gp_Pnt2d uv = Parameters(i, j);
    return FromKernel(surface_.Value(uv.X(), uv.Y()));
  }

  // A top is taken to rise above its node by no more than the node does above its neighbours.
  bool MayTop(int i, int j, const VRNMathVector& direction, double reach) const {
    const auto height_at = [&](int row, int column) {
      // Beyond the grid's border, a node is its own neighbour.
      return Dot(grid_[std::clamp(row, 0, kCells) * (kCells + 1) + std::clamp(column, 0, kCells)],
                 direction);
    };
    const double height = height_at(i, j);
    const auto [lowest, highest] = std::minmax(
        {height_at(i - 1, j), height_at(i + 1, j), height_at(i, j - 1), height_at(i, j + 1)});
    // With height 10 and lowest neighbour 8, the top is put at 12 at most: the climb is worth it
    // if the box reaches 11, but not if it reaches 12.5.
    return height + kFlat >= highest && 2 * height - lowest > reach + kFlat;
  }

  gp_XY Climb(gp_XY at, const VRNMathVector& direction) const {
    constexpr double kFinestStep = 1e-3;
    constexpr int kMostMoves = 60;
    double height = Dot(At(at.X(), at.Y()), direction);
    double step = 0.5;
    for (int move = 0; move < kMostMoves && step > kFinestStep; ++move) {
      const double before = height;
      for (const gp_XY& way : {gp_XY(1, 0), gp_XY(-1, 0), gp_XY(0, 1), gp_XY(0, -1)}) {
        const gp_XY next(std::clamp<double>(at.X() + step * way.X(), 0, kCells),
                         std::clamp<double>(at.Y() + step * way.Y(), 0, kCells));
        const double next_height = Dot(At(next.X(), next.Y()), direction);
        if (next_height <= height) continue;
        height = next_height;
        at = next;
      }
      // Once a round gains next to nothing, the step shrinks from 0.5 cells to 0.125 and so on;
      // the fifth size, about 0.002, is the last above kFinestStep.
      if (height - before < kFlat) step /= 4;
    }
    return at;
  }

  bool IsInside(const gp_XY& at) {
    // Built on first use and kept, as a face without a rising top never needs it.
    if (!classifier_) classifier_.emplace(face_, Precision::PConfusion());
    return classifier_->Perform(Parameters(at.X(), at.Y())) != TopAbs_OUT;
  }

  const TopoDS_Face& face_;
  const GeomAdaptor_Surface& surface_;
  Window window_;
  std::vector<VRNMathPoint> grid_;
  std::optional<BRepTopAdaptor_FClass2d> classifier_;
};

}  // namespace

bool IsRuledAlongV(const GeomAdaptor_Surface& surface) {
  // At a fixed u these surfaces run straight along v, so a height is greatest at an end of that
  // line, on the boundary. Their faces need no search for bulges.
  const GeomAbs_SurfaceType type = surface.GetType();
  return type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone ||
         type == GeomAbs_SurfaceOfExtrusion;
}

Window WindowOf(const TopoDS_Face& face) {
  Bnd_Box2d box;
  BRepTools::AddUVBounds(face, box);
  Window window;
  if (!box.IsVoid()) box.Get(window.u1, window.v1, window.u2, window.v2);
  // Neither extent is negative, so the sum is infinite as soon as one of them is.
  if (box.IsVoid() || Precision::IsInfinite(window.u2 - window.u1 + window.v2 - window.v1)) {
    throw Unusable("it has no boundary");
  }
  return window;
}

gp_XY AdvanceOf(const TopoDS_Shape& boundary, const TopoDS_Face& face) {
  gp_XY advance(0, 0);
  for (TopExp_Explorer it(boundary, TopAbs_EDGE); it.More(); it.Next()) {
    double from = 0;
    double to = 0;
    const auto path = BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Current()), face, from, to);
    if (!path) throw Unusable("an edge cannot be laid on its surface");
    if (it.Current().Orientation() == TopAbs_REVERSED) std::swap(from, to);
    // Only differences add up, so a jump of a whole period between two edges does not matter. A
    // loop that closes in the parameters gives about 0, one round a cylinder about 2 pi in u,
    // signed by its direction.
    advance += path->Value(to).XY() - path->Value(from).XY();
  }
  return advance;
}

VRNMathBox BoxOf(const Span& span) {
  Bnd_Box box;
  BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(span.curve, span.first, span.last), 0, box);
  // CornerMin and CornerMax would move the corners outwards by the gap.
  box.SetGap(0);
  return {FromKernel(box.CornerMin()), FromKernel(box.CornerMax())};
}

VRNMathBox BoxOf(const TopoDS_Face& face) {
  VRNMathBox box;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    Span span;
    span.curve = BRep_Tool::Curve(edge, span.first, span.last);
    if (span.curve) {
      box.Add(BoxOf(span));
    } else if (const TopoDS_Vertex pole = TopExp::FirstVertex(edge); !pole.IsNull()) {
      // An edge without a curve in space, as at the pole of a sphere, counts as its vertex.
      box.Add(FromKernel(BRep_Tool::Pnt(pole)));
    }
  }
  const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
  if (!IsRuledAlongV(surface)) BulgeFinder(face, surface).Widen(box);
  return box;
}

}  // namespace pelorin::geometry

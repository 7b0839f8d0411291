// Writes the points, curves, surfaces and topology of a shape into a model.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "host/sdai/builder.h"
#include "host/step/brep/space.h"
#include "host/step/brep/written_geometry.h"

namespace pelorin::brep {

// What `write` makes of each of the items.
template <class Items, class Write>
std::vector<SdaiAppInstance*> WriteEach(const Items& items, Write write) {
  // The result has one entry for each item, in the order of the items. An item that occurs twice
  // goes to `write` twice and gets two entries.
  std::vector<SdaiAppInstance*> instances;
  instances.reserve(std::size(items));
  for (const auto& item : items) instances.push_back(write(item));
  return instances;
}

// An item is written once, in the output unit, so what is shared stays shared. What the schema or
// the unit cannot express is a VRNError.
class ItemWriter {
 public:
  // Both arguments are kept by reference and must outlive the writer. Once looks ids up in
  // `written` and records them there, so what is already recorded is not written again.
  ItemWriter(SdaiModel& model, WrittenGeometry& written);

  SdaiAppInstance* Write(geometry::PointId id);
  // A curve may lie in the parameters of a surface as well as in the representation, so WriteCurve
  // is told the space. This overload means the writer's own, `space_`.
  SdaiAppInstance* Write(geometry::CurveId id) { return WriteCurve(id, space_); }
  SdaiAppInstance* Write(geometry::SurfaceId id);
  SdaiAppInstance* Write(geometry::VertexId id);
  SdaiAppInstance* Write(geometry::EdgeId id);
  SdaiAppInstance* Write(geometry::LoopId id);
  SdaiAppInstance* Write(geometry::FaceId id);
  SdaiAppInstance* Write(geometry::ShellId id);
  SdaiAppInstance* Write(geometry::WireId id);
  SdaiAppInstance* Write(const geometry::Oriented<geometry::Edge>& use);
  SdaiAppInstance* Write(const geometry::Oriented<geometry::Face>& use);
  SdaiAppInstance* Write(const geometry::Oriented<geometry::Shell>& use);
  // Visiting picks the overload for the id that the variant holds. Each alternative needs such an
  // overload, or the call does not compile.
  template <class... Ids>
  SdaiAppInstance* Write(const std::variant<Ids...>& id) {
    return std::visit([&](auto one) { return Write(one); }, id);
  }
  template <class Item>
  std::vector<SdaiAppInstance*> Write(const std::vector<Item>& items) {
    return WriteEach(items, [this](const Item& item) { return Write(item); });
  }
  SdaiAppInstance* Write(const geometry::Placement& placement) {
    return WritePlacement(placement, space_);
  }

  // The instance that `write` gave for the item, which then took the item's name.
  template <class Row, class WriteRow>
  SdaiAppInstance* Once(geometry::Index<Row> id, WriteRow write) {
    // The record is made only after `write` returns. If `write` throws, nothing is recorded and a
    // later call tries again. An item that leads back to itself within `write` is not found yet
    // either, so the references between items must form no cycle.
    if (SdaiAppInstance* known = written_.InstanceOf(id)) return known;
    SdaiAppInstance* instance = Named(write(shape_[id]), shape_[id].label);
    written_.Record(id, instance);
    return instance;
  }
  // Replaces the name that the instance has, so a `write` given to Once can start from Unnamed and
  // leave the empty name to be overwritten here.
  SdaiAppInstance* Named(SdaiAppInstance* instance, const geometry::Label& label) const {
    return SdaiBuilder(instance).Set("NAME", shape_.NameOf(label));
  }
  // A representation item without a name.
  SdaiBuilder Unnamed(SdaiString entity) const { return Make(model_, entity).Set("NAME", ""); }
  bool SchemaHas(SdaiString entity) const { return model_.GetEntityDefinition(entity); }

 private:
  static SdaiLogical Logical(geometry::Logical value);

  SdaiAppInstance* WritePoint(const VRNMathPoint& point, const Space& space);
  SdaiAppInstance* WriteDirection(const VRNMathVector& direction, const Space& space);
  SdaiAppInstance* WritePlacement(const geometry::Placement& placement, const Space& space);
  SdaiAppInstance* WriteVector(const VRNMathVector& direction, double magnitude,
                               const Space& space);
  static double Length(double mm, const Space& space);
  // Once keys by the id alone, which allows one instance for each curve. A curve in the parameters
  // of a surface can need one for each pair of factors, and `scaled_curves_` holds those. Its key
  // compares the factors exactly, so a difference in the last bit makes another entry.
  SdaiAppInstance* WriteCurve(geometry::CurveId id, const Space& space);

  // The kind of curve selects the overload. The space is passed along because the same curve can
  // be needed in the parameters of several surfaces, whose factors can differ.
  SdaiAppInstance* WriteGeometry(const geometry::Line& line, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::Circle& circle, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::Ellipse& ellipse, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::Hyperbola& hyperbola, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::Parabola& parabola, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::Polyline& polyline, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::BSplineCurve& spline, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::TrimmedCurve& curve, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::CompositeCurve& curve, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::OffsetCurve& curve, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::PCurve& curve, const Space& space);
  SdaiAppInstance* WriteGeometry(const geometry::SurfaceCurve& curve, const Space& space);
  // The surface of a parameter-space curve whose units would have to change; else none.
  geometry::SurfaceId StandIn(
      std::variant<geometry::CurveId, geometry::SurfaceId> associated) const;
  geometry::CurveId CurveOfEdge(const geometry::Edge& edge) const;

  SdaiAppInstance* WriteGeometry(const geometry::Plane& plane);
  SdaiAppInstance* WriteGeometry(const geometry::Cylinder& cylinder);
  SdaiAppInstance* WriteGeometry(const geometry::Cone& cone);
  SdaiAppInstance* WriteGeometry(const geometry::Sphere& sphere);
  SdaiAppInstance* WriteGeometry(const geometry::Torus& torus);
  SdaiAppInstance* WriteGeometry(const geometry::BSplineSurface& spline);
  SdaiAppInstance* WriteGeometry(const geometry::Extrusion& extrusion);
  SdaiAppInstance* WriteGeometry(const geometry::Revolution& revolution);
  SdaiAppInstance* WriteGeometry(const geometry::OffsetSurface& surface);
  SdaiAppInstance* WriteGeometry(const geometry::TrimmedSurface& surface);
  SdaiAppInstance* WriteGeometry(const geometry::CurveBoundedSurface& surface);

  SdaiAppInstance* WritePath(const geometry::EdgeLoop& loop);
  SdaiAppInstance* WritePath(const geometry::VertexLoop& loop);
  SdaiAppInstance* WritePath(const geometry::PolyLoop& loop);
  SdaiAppInstance* WriteEdgeSet(const geometry::Wire& wire);

  SdaiModel& model_;
  WrittenGeometry& written_;
  // Once indexes this shape with the ids it is given, so an id of another shape would name the
  // wrong row.
  const geometry::Shape& shape_;
  // Constant for the life of the writer. Instances are shared through their ids, so a change of
  // unit in between would mix units among items that refer to each other.
  const Space space_;
  std::vector<SdaiAppInstance*> loops_;
  // A two-dimensional curve is written anew for each scale that a surface gives it.
  std::map<std::tuple<geometry::CurveId, double, double>, SdaiAppInstance*> scaled_curves_;
  SdaiAppInstance* parameter_context_ = nullptr;
};

}  // namespace pelorin::brep

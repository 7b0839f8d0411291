/*
 * Sorts what a shape places into sheets, strands and points to be measured or meshed, and hands
 * out the geometry of the latter two. The walk starts at the roots and passes through mapped items
 * into the bodies they place, visiting a body or map at most once. PartCollector splits a body by
 * the kind of its content, while lost items and bad placements become problems. Indexes are
 * followed unchecked, so FindStructuralFault must have found nothing beforehand.
 */
#include "host/geometry/kernel/body_parts.h"

#include "host/base/text.h"
#include "host/geometry/checks.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// An unbounded surface in a set is construction geometry, and has no area.
bool IsBounded(const Shape& shape, SurfaceId id) {
  const Surface::Geometry& surface = shape[id].geometry;
  if (const auto* offset = std::get_if<OffsetSurface>(&surface)) {
    // An offset reaches as far as its basis: that of a plane is as endless as the plane. The
    // recursion ends because the structure has no cycles.
    return IsBounded(shape, offset->basis);
  }
  if (const auto* revolution = std::get_if<Revolution>(&surface)) {
    const Curve::Geometry& profile = shape[revolution->curve].geometry;
    // Turning an endless profile sweeps an endless surface. A trimmed line is a TrimmedCurve, not
    // a Line, so its revolution counts as bounded.
    return !std::holds_alternative<Line>(profile) && !std::holds_alternative<Parabola>(profile) &&
           !std::holds_alternative<Hyperbola>(profile);
  }
  return !std::holds_alternative<Plane>(surface) && !std::holds_alternative<Cylinder>(surface) &&
         !std::holds_alternative<Cone>(surface) && !std::holds_alternative<Extrusion>(surface);
}

// Sorts the content of one body into its parts.
class PartCollector {
 public:
  PartCollector(const Shape& shape, BodyId body, const ItemSet& left_out)
      : shape_(shape), left_out_(left_out), parts_{.body = body} {}

  BodyParts Collect() && {
    std::visit([this](const auto& content) { Add(content); }, shape_[parts_.body].content);
    return std::move(parts_);
  }

 private:
  void Add(const Solid& solid) {
    AddShell(solid.outer, ShellRole::kOuter);
    for (const Oriented<Shell>& shell : solid.voids) AddShell(shell, ShellRole::kVoid);
  }

  void Add(const SurfaceModel& model) {
    for (const Oriented<Shell>& shell : model.shells) AddShell(shell, ShellRole::kIndependent);
  }

  void Add(const Wireframe& wireframe) {
    for (const WireId id : wireframe.wires) {
      AddEdges(shape_[id].edges);
      for (const LoopId loop : shape_[id].loops) {
        const auto& path = shape_[loop].path;
        if (const auto* edges = std::get_if<EdgeLoop>(&path)) AddEdges(edges->edges);
        if (const auto* lone = std::get_if<VertexLoop>(&path)) AddOnce(parts_.points, lone->vertex);
        // A poly loop has no edges to list, so its wire becomes the strand. A wire with three poly
        // loops is added once, and SpansOfStrand later gives all three.
        if (std::holds_alternative<PolyLoop>(path)) AddOnce(parts_.strands, id);
      }
    }
  }

  void Add(const GeometricSet& set) {
    SheetGroup surfaces{.item = parts_.body};
    for (const GeometricSet::Member& member : set.members) {
      if (const auto* point = std::get_if<PointId>(&member)) AddOnce(parts_.points, *point);
      if (const auto* curve = std::get_if<CurveId>(&member)) AddOnce(parts_.strands, *curve);
      const auto* surface = std::get_if<SurfaceId>(&member);
      // Takes comes last because it also records the surface as taken.
      if (surface && IsBounded(shape_, *surface) && Takes(*surface)) {
        surfaces.sheets.push_back({*surface});
      }
    }
    parts_.groups.push_back(std::move(surfaces));
  }

  // A mapped item has no parts of its own; InventoryTaker lists the bodies of its map separately.
  void Add(const MappedItem&) {}

  void AddShell(const Oriented<Shell>& shell, ShellRole role) {
    SheetGroup& group = parts_.groups.emplace_back(SheetGroup{shell.item, role});
    for (const Oriented<Face>& face : shape_[shell.item].faces) {
      // A sheet is reversed when just one of face and shell is: a reversed face gives true in a
      // forward shell, but false in a reversed one.
      group.sheets.push_back({face.item, face.IsForward() != shell.IsForward()});
    }
  }

  void AddEdges(const std::vector<Oriented<Edge>>& edges) {
    for (const Oriented<Edge>& edge : edges) AddOnce(parts_.strands, edge.item);
  }

  void AddOnce(std::vector<ItemId>& items, ItemId item) {
    if (Takes(item)) items.push_back(item);
  }

  // False for a left-out item and for one already taken from this body, so an edge shared by two
  // wires counts once. Each body has its own collector, so another body may take the same edge
  // again.
  bool Takes(ItemId item) { return !left_out_.contains(item) && taken_.insert(item).second; }

  const Shape& shape_;
  const ItemSet& left_out_;
  BodyParts parts_;
  ItemSet taken_;
};

class InventoryTaker {
 public:
  InventoryTaker(const Shape& shape, const ItemSet& left_out)
      : shape_(shape),
        left_out_(left_out),
        seen_bodies_(shape.bodies.size()),
        seen_maps_(shape.maps.size()) {}

  Inventory Take() && {
    for (const InstanceNumber lost : shape_.lost) {
      inventory_.problems.push_back({lost, Concat("Body #", lost, " could not be read")});
    }
    for (const BodyId root : shape_.roots) Visit(root);
    return std::move(inventory_);
  }

 private:
  void Visit(BodyId id) {
    if (seen_bodies_[id.value] || left_out_.contains(id)) return;
    seen_bodies_[id.value] = true;
    for (const InstanceNumber lost : shape_[id].lost) {
      const std::string rest = Concat("lacks #", lost, ", which could not be read");
      inventory_.problems.push_back({lost, ProblemWith(shape_, id, rest).text});
    }
    if (const auto* mapped = std::get_if<MappedItem>(&shape_[id].content)) {
      auto fault = FindFault(*mapped);
      if (!fault) fault = FindFault(shape_[mapped->map].origin);
      // A bad placement ends the visit, so bodies that only this item would place stay out of the
      // inventory.
      if (fault) return inventory_.problems.push_back(LeftOut(shape_, id, *fault));
      // The map's bodies go in before the body that places them: if A maps B, the list is B, A.
      Visit(mapped->map);
    }
    inventory_.bodies.push_back(PartCollector(shape_, id, left_out_).Collect());
  }

  void Visit(MapId id) {
    if (seen_maps_[id.value]) return;
    seen_maps_[id.value] = true;
    for (const BodyId body : shape_[id].bodies) Visit(body);
  }

  const Shape& shape_;
  const ItemSet& left_out_;
  std::vector<bool> seen_bodies_;
  std::vector<bool> seen_maps_;
  Inventory inventory_;
};

std::vector<Span> SpansOfPolyLoops(const Shape& shape, const Wire& wire) {
  std::vector<Span> spans;
  for (const LoopId loop : wire.loops) {
    if (const auto* poly_loop = std::get_if<PolyLoop>(&shape[loop].path)) {
      spans.push_back(GeometryBuilder(shape).SpanOf(*poly_loop));
    }
  }
  return spans;
}

}  // namespace

Inventory TakeInventory(const Shape& shape, const ItemSet& left_out) {
  return InventoryTaker(shape, left_out).Take();
}

std::vector<Span> SpansOfStrand(const Shape& shape, ItemId strand) {
  if (const CurveId curve = strand.As<Curve>()) return GeometryBuilder(shape).Spans(curve);
  if (const WireId wire = strand.As<Wire>()) return SpansOfPolyLoops(shape, shape[wire]);
  // Whatever is neither curve nor wire must be an edge. Without a span it gives an empty list.
  const std::optional<Span> span = GeometryBuilder(shape).SpanOf(shape[strand.As<Edge>()]);
  return span ? std::vector{*span} : std::vector<Span>();
}

VRNMathPoint PositionOf(const Shape& shape, ItemId point) {
  // A vertex leads to its point; any other id must name a point itself.
  const VertexId vertex = point.As<Vertex>();
  return Checked(shape, vertex ? shape[vertex].point : point.As<Point>()).position;
}

}  // namespace pelorin::geometry

/*
 * Writes the points, placements and topology of a shape as STEP entities. Write for an id goes
 * through Once or the slots of loops_, so that an item used many times stays one instance, and
 * writing it brings in whatever it refers to. Write for an Oriented use wraps that instance in an
 * entity that is not remembered, so each use gets its own. The geometric helpers take a Space: 3D
 * values are handed to the placement functions, 2D ones are written here with two components.
 */
#include "host/step/brep/item_writer.h"

#include "host/step/brep/vocabulary.h"
#include "host/step/placements.h"

namespace pelorin::brep {

using namespace geometry;

// space_ serves whatever is written by id, while 2D spaces arrive as arguments. loops_ has one
// slot for each loop, indexed by id, so the shape must not gain loops while it is written.
ItemWriter::ItemWriter(SdaiModel& model, WrittenGeometry& written)
    : model_(model),
      written_(written),
      shape_(written.Part().shape),
      space_(Space::Of({.length = MillimetresPerOutputUnit()})),
      loops_(shape_.loops.size()) {}

SdaiLogical ItemWriter::Logical(geometry::Logical value) {
  if (value == Logical::kUnknown) return SdaiLogical::kUnknown;
  return value == Logical::kTrue ? SdaiLogical::kTrue : SdaiLogical::kFalse;
}

double ItemWriter::Length(double mm, const Space& space) {
  // One number can serve both axes only when their factors agree. Then 50.8 mm at a factor of 25.4
  // gives 2.
  if (!space.IsUniform()) {
    throw VRNError("A curve in the parameters of a surface cannot be converted to that unit.");
  }
  return mm / space.x_factor;
}

SdaiAppInstance* ItemWriter::WritePoint(const VRNMathPoint& point, const Space& space) {
  // Only a 2D point is converted here, and its third coordinate is dropped; a 3D point goes to the
  // helper as it is.
  if (!space.is_2d) return CreateSdaiCartesianPoint(model_, "", point);
  const VRNMathPoint written = space.ToFile(point);
  return Unnamed("CARTESIAN_POINT").Set("COORDINATES", std::array{written.x, written.y});
}

SdaiAppInstance* ItemWriter::WriteDirection(const VRNMathVector& direction, const Space& space) {
  // Ratios have no unit, so nothing is converted. Where the two factors differ, the caller must
  // stretch the direction first, as WriteVector does.
  if (!space.is_2d) return CreateSdaiDirection(model_, "", direction);
  return Unnamed("DIRECTION").Set("DIRECTION_RATIOS", std::array{direction.x, direction.y});
}

SdaiAppInstance* ItemWriter::WritePlacement(const Placement& placement, const Space& space) {
  if (!space.is_2d) {
    return CreateSdaiAxis2Placement3D(model_, "", placement.location, placement.axis,
                                      placement.reference);
  }
  const SdaiBuilder flat = Unnamed("AXIS2_PLACEMENT_2D");
  flat.Set("LOCATION", WritePoint(placement.location, space));
  // The reference is not stretched for unequal factors. The conics that pass a 2D space also call
  // Length, which throws in that case.
  if (placement.reference) flat.Set("REF_DIRECTION", WriteDirection(*placement.reference, space));
  return flat;
}

SdaiAppInstance* ItemWriter::WriteVector(const VRNMathVector& direction, double magnitude,
                                         const Space& space) {
  const SdaiBuilder vector = Unnamed("VECTOR");
  if (space.IsUniform()) {
    return vector.Set("ORIENTATION", WriteDirection(direction, space))
        .Set("MAGNITUDE", Length(magnitude, space));
  }
  // Unequal factors change the direction as well as the length. The direction is normalized first
  // so that its own length does not enter the magnitude: if ToFile turns (0.6, 0.8) into (0.3,
  // 0.8), the norm is about 0.854 and a magnitude of 10 becomes about 8.54.
  const VRNMathVector stretched = space.ToFile(Normalized(direction).value_or(VRNMathVector()));
  return vector.Set("ORIENTATION", WriteDirection(stretched, space))
      .Set("MAGNITUDE", magnitude * Norm(stretched));
}

SdaiAppInstance* ItemWriter::Write(PointId id) {
  return Once(id, [this](const Point& point) { return WritePoint(point.position, space_); });
}

SdaiAppInstance* ItemWriter::Write(VertexId id) {
  return Once(id, [this](const Vertex& vertex) {
    return Make(model_, "VERTEX_POINT").Set("VERTEX_GEOMETRY", Write(vertex.point));
  });
}

SdaiAppInstance* ItemWriter::Write(EdgeId id) {
  return Once(id, [this](const Edge& edge) {
    // CurveOfEdge may give the 3D curve under a surface curve, so the entity need not refer to
    // edge.curve itself.
    return Make(model_, "EDGE_CURVE")
        .Set("EDGE_START", Write(edge.start))
        .Set("EDGE_END", Write(edge.end))
        .Set("EDGE_GEOMETRY", Write(CurveOfEdge(edge)))
        .Set("SAME_SENSE", edge.same_sense);
  });
}

SdaiAppInstance* ItemWriter::Write(const Oriented<Edge>& use) {
  // No orientation means that the item was used bare, and it is written bare again. The overloads
  // for faces and shells follow the same rule.
  if (!use.orientation) return Write(use.item);
  return Unnamed("ORIENTED_EDGE")
      .Set("EDGE_ELEMENT", Write(use.item))
      .Set("ORIENTATION", *use.orientation);
}

SdaiAppInstance* ItemWriter::WritePath(const EdgeLoop& loop) {
  // EDGE_LOOP takes oriented edges only, so a use without an orientation gets the one that
  // IsForward gives; passed on unchanged, it would be written as a bare edge.
  const auto write_oriented = [this](const Oriented<Edge>& use) {
    return Write(Oriented<Edge>{use.item, use.IsForward()});
  };
  return Make(model_, "EDGE_LOOP").Set("EDGE_LIST", WriteEach(loop.edges, write_oriented));
}

SdaiAppInstance* ItemWriter::WritePath(const VertexLoop& loop) {
  return Make(model_, "VERTEX_LOOP").Set("LOOP_VERTEX", Write(loop.vertex));
}

SdaiAppInstance* ItemWriter::WritePath(const PolyLoop& loop) {
  return Make(model_, "POLY_LOOP").Set("POLYGON", Write(loop.points));
}

SdaiAppInstance* ItemWriter::Write(LoopId id) {
  SdaiAppInstance*& instance = loops_[id.value];
  if (!instance) {
    const auto write_path = [this](const auto& path) { return WritePath(path); };
    instance = Named(std::visit(write_path, shape_[id].path), shape_[id].label);
  }
  return instance;
}

SdaiAppInstance* ItemWriter::Write(FaceId id) {
  const auto write_bound = [this](const FaceBound& bound) {
    return Unnamed(bound.is_outer ? SdaiString("FACE_OUTER_BOUND") : "FACE_BOUND")
        .Set("BOUND", Write(bound.loop))
        .Set("ORIENTATION", bound.orientation);
  };
  return Once(id, [&](const Face& face) {
    const SdaiBuilder instance = Make(model_, kFaces[face.kind]);
    instance.Set("BOUNDS", WriteEach(face.bounds, write_bound));
    // ReadPlainFace sets neither surface nor sense for a plain face, so there is nothing to write
    // after the bounds.
    if (face.kind == FaceKind::kPlain) return instance;
    return instance.Set("FACE_GEOMETRY", Write(face.surface)).Set("SAME_SENSE", face.same_sense);
  });
}

SdaiAppInstance* ItemWriter::Write(const Oriented<Face>& use) {
  if (!use.orientation) return Write(use.item);
  return Unnamed("ORIENTED_FACE")
      .Set("FACE_ELEMENT", Write(use.item))
      .Set("ORIENTATION", *use.orientation);
}

SdaiAppInstance* ItemWriter::Write(ShellId id) {
  return Once(id, [this](const Shell& shell) {
    // A mere set of faces has a place only in a face-based model.
    const bool as_open =
        shell.kind == ShellKind::kFaceSet && !SchemaHas("FACE_BASED_SURFACE_MODEL");
    return Make(model_, kShells[as_open ? ShellKind::kOpen : shell.kind])
        .Set("CFS_FACES", Write(shell.faces));
  });
}

SdaiAppInstance* ItemWriter::Write(const Oriented<Shell>& use) {
  if (!use.orientation) return Write(use.item);
  // Both the entity and the name of its element attribute depend on the kind; any kind but closed
  // takes the open form.
  const SdaiBuilder oriented =
      shape_[use.item].kind == ShellKind::kClosed
          ? Unnamed("ORIENTED_CLOSED_SHELL").Set("CLOSED_SHELL_ELEMENT", Write(use.item))
          : Unnamed("ORIENTED_OPEN_SHELL").Set("OPEN_SHELL_ELEMENT", Write(use.item));
  return oriented.Set("ORIENTATION", *use.orientation);
}

// The edges of a wire shell too, for a schema that has none.
SdaiAppInstance* ItemWriter::WriteEdgeSet(const Wire& wire) {
  std::vector<Oriented<Edge>> edges = wire.edges;
  for (const LoopId id : wire.loops) {
    const auto* loop = std::get_if<EdgeLoop>(&shape_[id].path);
    // A vertex loop or a polygon has no edges to give, so the wire is refused rather than written
    // in part.
    if (!loop) throw VRNError("This schema's wireframes consist of edges alone.");
    // An edge set has no direction, so the loop's orientation is dropped and the edge is written
    // bare.
    for (const Oriented<Edge>& use : loop->edges) edges.push_back({use.item, std::nullopt});
  }
  // Loops may share edges, and the set should hold each once. unique drops only neighbouring
  // repeats, hence the sort: loops of 7, 4 and 4, 9 give 4, 7, 9. A wire made of edges alone keeps
  // its order.
  if (!wire.loops.empty()) {
    std::ranges::sort(edges, {}, &Oriented<Edge>::item);
    edges.erase(std::ranges::unique(edges, {}, &Oriented<Edge>::item).begin(), edges.end());
  }
  return Make(model_, "CONNECTED_EDGE_SET").Set("CES_EDGES", Write(edges));
}

SdaiAppInstance* ItemWriter::Write(WireId id) {
  return Once(id, [this](const Wire& wire) -> SdaiAppInstance* {
    // A wire without loops is an edge set in any schema. With loops, a schema that lacks
    // WIRE_SHELL gets their edges instead, and WriteEdgeSet throws when a loop has none. Past this
    // line there is at least one loop, so front() has something to return.
    if (wire.loops.empty() || !SchemaHas("WIRE_SHELL")) return WriteEdgeSet(wire);
    if (wire.kind == WireKind::kVertexShell) {
      return Make(model_, "VERTEX_SHELL").Set("VERTEX_SHELL_EXTENT", Write(wire.loops.front()));
    }
    return Make(model_, "WIRE_SHELL").Set("WIRE_SHELL_EXTENT", Write(wire.loops));
  });
}

}  // namespace pelorin::brep

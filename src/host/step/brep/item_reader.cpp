/*
 * Builds the points and topology of a shape from STEP instances, following references from the top
 * down. The reading goes through Once, which returns the row already made for an instance in that
 * space and of that kind, or runs the given reader and records its row. Orientation stays with the
 * use and not with the shared item. A definition that cannot be read ends in an exception; for the
 * faces of a shell it is caught and noted, so that the rest of the shell survives.
 */
#include "host/step/brep/item_reader.h"

#include <unordered_set>
#include <utility>

#include "host/geometry/checks.h"
#include "host/step/brep/vocabulary.h"

namespace pelorin::brep {

using namespace geometry;

// Once holds a reference to an entry while it reads, so the table gets its full size here and must
// not grow during reading. Stamps continue after the last one handed out: with last_stamp at 4,
// this part starts at 5. Readers of one model must therefore work one after the other, or they
// would hand out the same stamps.
ItemReader::ItemReader(SdaiModel& model, ExactPart& part)
    : part_(part),
      shape_(part.shape),
      rows_(model.Attached<RowsRead>()),
      first_stamp_(rows_.last_stamp + 1) {
  rows_.entries.resize(model.InstanceCount());
}

uint32_t ItemReader::StampOf(const Space& space) {
  // The place of a space in the list gives its stamp: starting at 5, the first space gets 5 and
  // the second 6, and last_stamp moves along. Stamp 0 is never given, so an untouched entry
  // matches no space.
  const auto place = static_cast<uint32_t>(std::ranges::find(spaces_, space) - spaces_.begin());
  if (place == spaces_.size()) {
    spaces_.push_back(space);
    ++rows_.last_stamp;
  }
  return first_stamp_ + place;
}

void ItemReader::Reach(Source source, int depth) {
  // Once also calls this for an item it already has, adding the item's recorded height: at depth
  // 5, an item with 3 levels below it counts as 5 + 1 + 3 = 9. Sharing thus cannot hide too deep a
  // nesting. Heights are stored in eight bits, so kMaxNesting must not exceed 255.
  if (depth > kMaxNesting) source.Fail("is defined by itself, or through too many other items");
  deepest_ = std::max(deepest_, depth);
}

Label ItemReader::LabelOf(Source source) {
  Label label{.name = {}, .source = source.Number()};
  const std::string_view name = source["NAME"].AsString().value_or("");
  if (name.empty()) return label;
  // The keys are views that own no text, so the model's strings must stay in place while the
  // reader lives. Equal names share one id.
  NameId& id = names_[name];
  if (!id) id = shape_.names.Add(std::string(name));
  label.name = id;
  return label;
}

PointId ItemReader::ReadPoint(Source source) {
  return Once<Point>(source, [&] {
    return shape_.points.Add({LabelOf(source), source.AsPoint()});
  });
}

VertexId ItemReader::ReadVertex(Source source) {
  return Once<Vertex>(source, [&] {
    return shape_.vertices.Add({LabelOf(source), ReadPoint(source.Follow("VERTEX_GEOMETRY"))});
  });
}

// Two loops that use one edge in opposite directions get the same EdgeId with different
// orientations. A bare edge gives no orientation rather than true, so that an edge set can be
// written with bare edges again.
Oriented<Edge> ItemReader::ReadEdge(Source use) {
  const bool oriented = use.Is("ORIENTED_EDGE");
  const Source source = oriented ? use.Follow("EDGE_ELEMENT") : use;
  const EdgeId edge = Once<Edge>(source, [&] {
    return shape_.edges.Add({LabelOf(source), ReadVertex(source.Follow("EDGE_START")),
                             ReadVertex(source.Follow("EDGE_END")),
                             ReadCurve(source.Follow("EDGE_GEOMETRY")),
                             source.Boolean("SAME_SENSE")});
  });
  return {edge, oriented ? std::optional(use.Boolean("ORIENTATION")) : std::nullopt};
}

LoopId ItemReader::ReadLoop(Source source) {
  return Once<Loop>(source, [&] {
    Loop loop{.label = LabelOf(source), .path = {}};
    if (source.Is("EDGE_LOOP")) {
      // An edge that follows itself either breaks the loop's chain, or, closed, runs round once
      // more: either way it is read once, however often the file lists it.
      EdgeLoop edges;
      const SdaiAppInstance* before = nullptr;
      for (const SdaiPrimitiveH member : source.List("EDGE_LIST")) {
        const SdaiAppInstance* edge = member.AsInstance();
        // Compares the listed instances, not the edges under them: #5, #5, #6, #5 gives #5, #6,
        // #5, and two oriented edges on one edge both stay.
        if (edge && std::exchange(before, edge) == edge) continue;
        edges.edges.push_back(ReadEdge(source.Follow("EDGE_LIST", member)));
      }
      loop.path = std::move(edges);
    } else if (source.Is("POLY_LOOP")) {
      PolyLoop polygon{source.Each("POLYGON", [&](Source point) { return ReadPoint(point); })};
      // A polygon closes by itself: its first point again at its end would make a side of no
      // length, which joins no neighbour.
      std::vector<PointId>& points = polygon.points;
      // Positions are compared and not ids, because the closing point may be an instance of its
      // own. A, B, C, A becomes A, B, C, while a polygon of a single point keeps it.
      if (points.size() > 1 && shape_[points.back()].position == shape_[points.front()].position) {
        points.pop_back();
        // The count is tested before it grows, so `first` keeps the number of the first such loop.
        if (closed_twice_.loops++ == 0) closed_twice_.first = source.Number();
      }
      loop.path = std::move(polygon);
    } else {
      if (!source.Is("VERTEX_LOOP")) source.Fail("is no loop");
      loop.path = VertexLoop{ReadVertex(source.Follow("LOOP_VERTEX"))};
    }
    return shape_.loops.Add(std::move(loop));
  });
}

FaceId ItemReader::ReadPlainFace(Source source) {
  if (!source.Is("FACE")) source.Fail("is no face");
  Face face;
  face.label = LabelOf(source);
  // Is accepts subtypes too, as the test for FACE shows, and an advanced face is also a face
  // surface, so the narrower entity must be asked for first.
  face.kind = source.Is("ADVANCED_FACE")  ? FaceKind::kAdvanced
              : source.Is("FACE_SURFACE") ? FaceKind::kFaceSurface
                                          : FaceKind::kPlain;
  if (face.kind != FaceKind::kPlain) {
    face.surface = ReadSurface(source.Follow("FACE_GEOMETRY"));
    face.same_sense = source.Boolean("SAME_SENSE");
  }
  // Some systems give no bounds to a face that covers the whole of a closed surface.
  const bool may_be_whole =
      face.surface && !source["FACE_GEOMETRY"].IsKindOf("PLANE") && source["BOUNDS"].IsAggregate();
  // Only a surface other than a plane lets an empty list pass; in the other cases the list goes on
  // to source.List.
  if (!may_be_whole || !source["BOUNDS"].AsAggregate().empty()) {
    // The bounds are a set: a bound that the file lists again is the same one, read once.
    std::unordered_set<const SdaiAppInstance*> listed;
    for (const SdaiPrimitiveH member : source.List("BOUNDS")) {
      // Unlike in an edge loop, a repeat is dropped wherever it stands. The bound instance is what
      // counts, so two bounds on one loop are both read.
      if (member.AsInstance() && !listed.insert(member.AsInstance()).second) continue;
      const Source bound = source.Follow("BOUNDS", member);
      face.bounds.push_back(FaceBound{ReadLoop(bound.Follow("BOUND")), bound.Boolean("ORIENTATION"),
                                      bound.Is("FACE_OUTER_BOUND")});
    }
  }
  return shape_.faces.Add(std::move(face));
}

Oriented<Face> ItemReader::ReadFace(Source use) {
  const bool oriented = use.Is("ORIENTED_FACE");
  const Source source = oriented ? use.Follow("FACE_ELEMENT") : use;
  return {Once<Face>(source, [&] { return ReadPlainFace(source); }),
          oriented ? std::optional(use.Boolean("ORIENTATION")) : std::nullopt};
}

ShellId ItemReader::ReadPlainShell(Source source) {
  if (!source.Is("CONNECTED_FACE_SET")) source.Fail("is no shell");
  Shell shell;
  shell.label = LabelOf(source);
  shell.kind = source.Is("CLOSED_SHELL") ? ShellKind::kClosed
               : source.Is("OPEN_SHELL") ? ShellKind::kOpen
                                         : ShellKind::kFaceSet;
  shell.faces.reserve(source.List("CFS_FACES").size());
  Losses lost;
  ReadEachOrLose("Face", source, "CFS_FACES", lost,
                 [&](Source face) { shell.faces.push_back(ReadFace(face)); });
  if (shell.faces.empty()) source.Fail("has no face that can be read");
  const ShellId id = shape_.shells.Add(std::move(shell));
  // Kept by shell because Once does not run this method again for a shell it already has, while
  // each use has to report the losses.
  if (!lost.empty()) lost_faces_[id.value] = std::move(lost);
  return id;
}

Oriented<Shell> ItemReader::ReadShell(Source use, Losses& lost) {
  const bool closed = use.Is("ORIENTED_CLOSED_SHELL");
  const bool open = use.Is("ORIENTED_OPEN_SHELL");
  const Source source = closed ? use.Follow("CLOSED_SHELL_ELEMENT")
                        : open ? use.Follow("OPEN_SHELL_ELEMENT")
                               : use;
  const ShellId shell = Once<Shell>(source, [&] { return ReadPlainShell(source); });
  // If a shell lost face #40 and is used twice, both callers get #40 in `lost`; the entry among
  // the part's losses was made when the shell was read.
  if (const auto faces = lost_faces_.find(shell.value); faces != lost_faces_.end()) {
    lost.insert(lost.end(), faces->second.begin(), faces->second.end());
  }
  return {shell, closed || open ? std::optional(use.Boolean("ORIENTATION")) : std::nullopt};
}

WireId ItemReader::ReadWire(Source source) {
  return Once<Wire>(source, [&] {
    Wire wire;
    wire.label = LabelOf(source);
    // An instance that the table does not know is read as an edge set.
    wire.kind = kWires.OfInstance(source.instance()).value_or(WireKind::kEdgeSet);
    switch (wire.kind) {
      case WireKind::kEdgeSet:
        wire.edges = source.Each("CES_EDGES", [&](Source edge) { return ReadEdge(edge); });
        break;
      case WireKind::kWireShell:
        wire.loops = source.Each("WIRE_SHELL_EXTENT", [&](Source loop) { return ReadLoop(loop); });
        break;
      case WireKind::kVertexShell:
        // A vertex shell has exactly one loop, which the writer takes with loops.front().
        wire.loops = {ReadLoop(source.Follow("VERTEX_SHELL_EXTENT"))};
        break;
    }
    return shape_.wires.Add(std::move(wire));
  });
}

}  // namespace pelorin::brep

/*
 * Turns the bodies of an exact part into SDAI instances, groups them by the kind of representation
 * they belong in, and relates each group to the part's shape representation. WriteBodies fixes the
 * order: material bodies, then construction geometry, then presentation, which looks up the
 * instances written before it. The Write overloads recurse from a body to its content, and through
 * a mapped item to a map and its bodies, passing back an instance with its kind. A failing body is
 * reported and left out, but an interruption ends the whole run.
 */
#include "host/step/brep/body_writing.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/base/interruption.h"
#include "host/exchange/messages.h"
#include "host/geometry/field_walk.h"
#include "host/step/brep/item_writer.h"
#include "host/step/brep/vocabulary.h"
#include "host/step/placements.h"
#include "host/step/presentation/export_tables.h"

namespace pelorin::brep {
namespace {

using namespace geometry;
using Instances = std::vector<SdaiAppInstance*>;

// The order counts twice: kRepresentations pairs its words with these values by position, and
// WriteMaterial, whose map is sorted by this enum, writes its representations in this order.
enum class RepresentationKind : uint8_t {
  kAdvancedBrep,
  kFacetedBrep,
  kManifoldSurface,
  kNonManifoldSurface,
  kBoundedSurface,
  kBoundedWireframe,
  kEdgeWireframe,
  kShellWireframe,
  kMixed,
};

constexpr auto kRepresentations = WordsFor<RepresentationKind>(
    "ADVANCED_BREP_SHAPE_REPRESENTATION", "FACETED_BREP_SHAPE_REPRESENTATION",
    "MANIFOLD_SURFACE_SHAPE_REPRESENTATION", "NON_MANIFOLD_SURFACE_SHAPE_REPRESENTATION",
    "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION",
    "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION",
    "EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION", "SHELL_BASED_WIREFRAME_SHAPE_REPRESENTATION",
    "SHAPE_REPRESENTATION");

// An item, and the kind of representation that it belongs in.
struct WrittenBody {
  SdaiAppInstance* instance = nullptr;
  RepresentationKind kind = RepresentationKind::kMixed;
};

class BodyWriter {
 public:
  BodyWriter(SdaiModel& model, const SdaiAppInstance& context, WrittenGeometry& written)
      : model_(model),
        context_(&context),
        written_(written),
        shape_(written.Part().shape),
        items_(model, written) {}

  void WriteMaterial(const SdaiAppInstance& shape_representation);
  void WriteConstruction(const ConstructionGeometry& construction,
                         const SdaiAppInstance& shape_representation);

 private:
  // Confines a failure to one body. Both callers add to their lists only after the body is
  // complete, so one that throws half-way leaves none of its pieces in a representation.
  template <class Write>
  void WriteOrReport(BodyId body, Write write) {
    try {
      write();
    } catch (const VRNInterrupted&) {
      throw;  // the body is not lost: the whole file is given up
    } catch (const VRNError& error) {
      PutMsgPars({Concat(shape_[body].label.source), error.what()}, "VRNStepMsg.Exp.BodyLost");
    }
  }

  WrittenBody Write(BodyId id);
  WrittenBody Write(const Solid& solid);
  WrittenBody Write(const SurfaceModel& model);
  WrittenBody Write(const Wireframe& wireframe);
  WrittenBody Write(const GeometricSet& set);
  WrittenBody Write(const MappedItem& item);
  WrittenBody Write(MapId id);
  SdaiAppInstance* WriteTarget(const Placement& placement) { return items_.Write(placement); }
  SdaiAppInstance* WriteTarget(const TransformationOperator& target);
  Instances WriteLoose(BodyId id);

  SdaiAppInstance* MakeRepresentation(SdaiString entity, std::string_view name,
                                      const Instances& items) const {
    return Make(model_, entity)
        .Set("NAME", name)
        .Set("ITEMS", items)
        .Set("CONTEXT_OF_ITEMS", context_);
  }
  void Relate(SdaiString relationship, const SdaiAppInstance& shape_representation,
              const SdaiAppInstance* representation) const {
    Make(model_, relationship)
        .Set("NAME", "")
        .Set("DESCRIPTION", "")
        .Set("REP_1", &shape_representation)
        .Set("REP_2", representation);
  }

  SdaiModel& model_;
  const SdaiAppInstance* context_;
  WrittenGeometry& written_;
  const Shape& shape_;
  ItemWriter items_;
  // These keep the kind beside the instance for a second use of the same body or map. Elements
  // must stay put: Write holds a reference to its entry while nested calls insert others.
  std::map<BodyId, WrittenBody> bodies_;
  std::map<MapId, WrittenBody> maps_;
};

// Two advanced solids and one edge-based wireframe, for example, give two representations and two
// relationships: one for both solids, one for the wireframe.
void BodyWriter::WriteMaterial(const SdaiAppInstance& shape_representation) {
  std::unordered_set<ItemId> construction;
  for (const ConstructionGeometry& some : written_.Part().construction) {
    construction.insert(some.bodies.begin(), some.bodies.end());
  }
  std::map<RepresentationKind, Instances> by_kind;
  for (const BodyId id : shape_.roots) {
    if (construction.contains(id)) continue;
    WriteOrReport(id, [&] {
      const WrittenBody body = Write(id);
      // Reached once Write has succeeded, so a kind whose bodies all fail gets no entry and no
      // empty representation.
      by_kind[body.kind].push_back(body.instance);
    });
  }
  for (const auto& [kind, items] : by_kind) {
    Relate("SHAPE_REPRESENTATION_RELATIONSHIP", shape_representation,
           MakeRepresentation(kRepresentations[kind], "", items));
  }
}

// Writes one set of construction geometry as a single representation under its own name. If the
// schema lacks the entity, the whole set is dropped with one message before any instance is made.
void BodyWriter::WriteConstruction(const ConstructionGeometry& construction,
                                   const SdaiAppInstance& shape_representation) {
  if (!items_.SchemaHas("CONSTRUCTIVE_GEOMETRY_REPRESENTATION")) {
    return PutMsgPars({construction.name}, "VRNStepMsg.Exp.NoConstructionGeometry");
  }
  Instances items;
  for (const BodyId body : construction.bodies) {
    WriteOrReport(body, [&] { std::ranges::copy(WriteLoose(body), std::back_inserter(items)); });
  }
  for (const auto& [name, placement] : construction.axis_systems) {
    items.push_back(CreateSdaiAxis2Placement3D(model_, name, placement.location, placement.axis,
                                               placement.reference));
  }
  if (items.empty()) return;
  Relate("CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP", shape_representation,
         MakeRepresentation("CONSTRUCTIVE_GEOMETRY_REPRESENTATION", construction.name, items));
}

// A representation of construction geometry holds faces, edges and the like, not bodies.
Instances BodyWriter::WriteLoose(BodyId id) {
  // Takes a body apart: a set into its members, a surface model into the faces of its shells, a
  // wireframe into the edges of its wires. These branches bypass Write(BodyId), so they make no
  // instance for the body itself.
  const Body::Content& content = shape_[id].content;
  if (const auto* set = std::get_if<GeometricSet>(&content)) return items_.Write(set->members);
  Instances items;
  if (const auto* model = std::get_if<SurfaceModel>(&content)) {
    for (const Oriented<Shell>& shell : model->shells) {
      for (const auto& face : shape_[shell.item].faces) items.push_back(items_.Write(face));
    }
  } else if (const auto* frame = std::get_if<Wireframe>(&content); frame && !frame->shell_based) {
    for (const WireId wire : frame->wires) {
      for (const auto& edge : shape_[wire].edges) items.push_back(items_.Write(edge));
    }
  } else {
    // The rest, such as a solid, a mapped item or a shell-based wireframe, is not taken apart but
    // written whole.
    items.push_back(Write(id).instance);
  }
  return items;
}

WrittenBody BodyWriter::Write(BodyId id) {
  // The callback hands Once just the instance, so the kind is kept in this entry. If the body was
  // written before, the entry filled at that time is returned.
  WrittenBody& written = bodies_[id];
  items_.Once(id, [&](const Body& body) {
    written = std::visit([this](const auto& content) { return Write(content); }, body.content);
    return written.instance;
  });
  return written;
}

WrittenBody BodyWriter::Write(const Solid& solid) {
  const bool hollow = !solid.voids.empty();
  // The plus sign joins the types of a complex instance, needed because a faceted solid with voids
  // is both at once. Voids do not affect the representation kind returned below.
  const char* entity = solid.faceted ? (hollow ? "BREP_WITH_VOIDS+FACETED_BREP" : "FACETED_BREP")
                                     : (hollow ? "BREP_WITH_VOIDS" : "MANIFOLD_SOLID_BREP");
  const SdaiBuilder instance = Make(model_, entity).Set("OUTER", items_.Write(solid.outer));
  for (const Oriented<Shell>& shell : solid.voids) {
    instance.Add("VOIDS", items_.Write(Oriented<Shell>{shell.item, shell.IsForward()}));
  }
  return {instance,
          solid.faceted ? RepresentationKind::kFacetedBrep : RepresentationKind::kAdvancedBrep};
}

WrittenBody BodyWriter::Write(const SurfaceModel& model) {
  const auto is_face_set = [this](const Oriented<Shell>& shell) {
    return shape_[shell.item].kind == ShellKind::kFaceSet;
  };
  const Instances shells = items_.Write(model.shells);
  // One face set among the shells is enough: an open shell and a face set together become one
  // face-based model. In a schema without that entity the model falls back to the shell-based one,
  // and its kind changes with it.
  if ((model.face_based || std::ranges::any_of(model.shells, is_face_set)) &&
      items_.SchemaHas("FACE_BASED_SURFACE_MODEL")) {
    return {Make(model_, "FACE_BASED_SURFACE_MODEL").Set("FBSM_FACES", shells),
            RepresentationKind::kNonManifoldSurface};
  }
  return {Make(model_, "SHELL_BASED_SURFACE_MODEL").Set("SBSM_BOUNDARY", shells),
          RepresentationKind::kManifoldSurface};
}

WrittenBody BodyWriter::Write(const Wireframe& wireframe) {
  const Instances wires = items_.Write(wireframe.wires);
  // The kind names what is written, not what the source had: without this entity in the schema, a
  // shell-based frame is written and grouped as an edge-based one.
  if (wireframe.shell_based && items_.SchemaHas("SHELL_BASED_WIREFRAME_MODEL")) {
    return {Make(model_, "SHELL_BASED_WIREFRAME_MODEL").Set("SBWM_BOUNDARY", wires),
            RepresentationKind::kShellWireframe};
  }
  return {Make(model_, "EDGE_BASED_WIREFRAME_MODEL").Set("EBWM_BOUNDARY", wires),
          RepresentationKind::kEdgeWireframe};
}

// Each of the two representations admits only its own kind of set, whatever the source had.
WrittenBody BodyWriter::Write(const GeometricSet& set) {
  // A single surface decides: three curves and a surface make a GEOMETRIC_SET, three curves alone
  // a GEOMETRIC_CURVE_SET.
  const bool has_surface = std::ranges::any_of(
      set.members, [](const auto& member) { return std::holds_alternative<SurfaceId>(member); });
  return {
      Make(model_, has_surface ? SdaiString("GEOMETRIC_SET") : "GEOMETRIC_CURVE_SET")
          .Set("ELEMENTS", items_.Write(set.members)),
      has_surface ? RepresentationKind::kBoundedSurface : RepresentationKind::kBoundedWireframe};
}

// Passes the map's kind through, so a mapped group of faceted solids is placed with the faceted
// solids.
WrittenBody BodyWriter::Write(const MappedItem& item) {
  const WrittenBody map = Write(item.map);
  SdaiAppInstance* target =
      std::visit([this](const auto& kind) { return WriteTarget(kind); }, item.target);
  return {
      Make(model_, "MAPPED_ITEM").Set("MAPPING_SOURCE", map.instance).Set("MAPPING_TARGET", target),
      map.kind};
}

WrittenBody BodyWriter::Write(MapId id) {
  WrittenBody& written = maps_[id];
  // The instance is set last, so a null one means that the map is new or that an earlier try
  // threw; either way it is written from the start.
  if (written.instance) return written;
  const Map& map = shape_[id];
  SdaiAppInstance* origin = items_.Write(map.origin);
  Instances items{origin};
  for (const BodyId member : map.bodies) {
    const WrittenBody body = Write(member);
    // A size of 1 means that just the origin is there, so the first body sets the kind. Advanced,
    // faceted, advanced gives kAdvancedBrep, kMixed, and kMixed again, since the third differs
    // from kMixed. A map without bodies keeps the default kMixed.
    const bool alike = items.size() == 1 || body.kind == written.kind;
    written.kind = alike ? body.kind : RepresentationKind::kMixed;
    items.push_back(body.instance);
  }
  written.instance =
      Make(model_, "REPRESENTATION_MAP")
          .Set("MAPPING_ORIGIN", origin)
          .Set("MAPPED_REPRESENTATION",
               MakeRepresentation(kRepresentations[written.kind], shape_.NameOf(map.label), items));
  return written;
}

SdaiAppInstance* BodyWriter::WriteTarget(const TransformationOperator& target) {
  const auto axis = [this](const std::optional<VRNMathVector>& direction) {
    return direction ? CreateSdaiDirection(model_, "", *direction) : nullptr;
  };
  return items_.Unnamed("CARTESIAN_TRANSFORMATION_OPERATOR_3D")
      .Set("DESCRIPTION", "")
      .Set("AXIS1", axis(target.axis_1))
      .Set("AXIS2", axis(target.axis_2))
      .Set("LOCAL_ORIGIN", CreateSdaiCartesianPoint(model_, "", target.origin))
      .Set("SCALE", target.scale)
      .Set("AXIS3", axis(target.axis_3));
}

// The shell of each face, and the body of each shell and of each member of a set.
std::unordered_map<ItemId, ItemId> OwnersIn(const Shape& shape) {
  std::unordered_map<ItemId, ItemId> owners;
  // Goes through the whole table, not just the roots, so bodies inside maps are covered. The first
  // owner stays: a shell used by bodies 2 and 5 belongs to 2.
  for (BodyId body{0}; shape.bodies.Has(body); ++body.value) {
    const auto own = [&]<class Row>(Index<Row> item) {
      if constexpr (kKindOf<Row> != ItemKind::kNone) {
        if (!owners.emplace(item, body).second) return;
      }
      if constexpr (std::same_as<Row, Shell>) {
        // A face is owned by its shell, so reaching the body takes two lookups: face to shell,
        // then shell to body.
        for (const Oriented<Face>& face : shape[item].faces) owners.emplace(face.item, item);
      }
    };
    WalkFields(shape[body].content, own);
  }
  return owners;
}

void WritePresentationOf(const WrittenGeometry& written, SdaiModel& model) {
  const ExactPart& part = written.Part();
  // Built on the first question and then kept, so a presentation that never asks for an owner is
  // spared the walk.
  std::optional<std::unordered_map<ItemId, ItemId>> owners;
  const auto owner_of = [&](ItemId item) {
    if (item.kind() == ItemKind::kBody) return ItemId();
    if (!owners) owners = OwnersIn(part.shape);
    const auto found = owners->find(item);
    return found == owners->end() ? ItemId() : found->second;
  };
  WritePresentation(model, part.presentation,
                    {[&](ItemId item) { return written.InstanceOf(item); }, owner_of});
}

}  // namespace

std::shared_ptr<const WrittenGeometry> WriteBodies(std::shared_ptr<const ExactPart> part,
                                                   SdaiModel& model, const SdaiAppInstance& context,
                                                   const SdaiAppInstance& shape_representation) {
  const auto written = std::make_shared<WrittenGeometry>(std::move(part));
  BodyWriter writer(model, context, *written);
  writer.WriteMaterial(shape_representation);
  for (const ConstructionGeometry& construction : written->Part().construction) {
    writer.WriteConstruction(construction, shape_representation);
  }
  // Must come last, since it looks up the instances that the writer has recorded.
  WritePresentationOf(*written, model);
  return written;
}

}  // namespace pelorin::brep

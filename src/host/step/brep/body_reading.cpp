/*
 * Reads the bodies of a STEP model, or of chosen representations, into a ReadGeometry.
 * ReadRepresentations goes over its representations twice: first for bodies and placed
 * representations, then for loose items, which may turn out to belong to a body already read. A
 * mapped item leads from ReadBody through ReadMap back into ReadRepresentations, and the bodies
 * found there are shared by id. What cannot be read is recorded as lost while its neighbours are
 * read on. Construction geometry comes last and is added to the roots.
 */
#include "host/step/brep/body_reading.h"

#include "host/exchange/messages.h"
#include "host/geometry/checks.h"
#include "host/step/brep/item_reader.h"
#include "host/step/brep/representation_index.h"
#include "host/step/placements.h"
#include "host/step/tools.h"

namespace pelorin::brep {
namespace {

using namespace geometry;

// What an item of a shape representation is to us.
enum class Role : uint8_t {
  kBody,   // or what should be one
  kLoose,  // a face, a curve or the like, with no body around it
  kOther,  // a placement, a mesh, a text: for other readers, or for none
};

bool IsAnyOf(const SdaiAppInstance& instance, std::initializer_list<SdaiString> entities) {
  return std::ranges::any_of(entities,
                             [&](SdaiString entity) { return instance.IsKindOf(entity); });
}

Role RoleOf(const SdaiAppInstance& item) {
  // An item that is neither geometry, topology nor a mapped item is a property, such as a
  // MEASURE_REPRESENTATION_ITEM. This applies first, so such an item does not fall through to
  // kBody.
  const bool is_property = item.IsKindOf("REPRESENTATION_ITEM") &&
                           !IsAnyOf(item, {"GEOMETRIC_REPRESENTATION_ITEM",
                                           "TOPOLOGICAL_REPRESENTATION_ITEM", "MAPPED_ITEM"});
  if (is_property || IsAnyOf(item, {"PLACEMENT", "TESSELLATED_ITEM", "STYLED_ITEM",
                                    "DRAUGHTING_CALLOUT", "CAMERA_MODEL", "PLANAR_EXTENT",
                                    "DIRECTION", "VECTOR", "CARTESIAN_TRANSFORMATION_OPERATOR"})) {
    return Role::kOther;
  }
  const bool loose =
      IsAnyOf(item, {"POINT", "CURVE", "SURFACE", "VERTEX", "EDGE", "FACE", "CONNECTED_FACE_SET"});
  // Whatever fits no list counts as a body. An unknown entity thus reaches ReadBody, fails there
  // and is recorded as lost, instead of being passed over in silence.
  return loose ? Role::kLoose : Role::kBody;
}

bool IsConstruction(const SdaiAppInstance* representation) {
  return representation->IsKindOf("CONSTRUCTIVE_GEOMETRY_REPRESENTATION");
}

TransformationOperator ReadOperator(Source source) {
  // An axis that the file leaves unset stays absent; following it would count as a failure and
  // lose the whole mapped item.
  const auto axis = [&](SdaiString name) {
    return source[name].IsSet() ? std::optional(source.Follow(name).AsDirection()) : std::nullopt;
  };
  return {source.Follow("LOCAL_ORIGIN").AsPoint(), axis("AXIS1"), axis("AXIS2"), axis("AXIS3"),
          source["SCALE"].AsReal()};
}

// The items of a representation that belong to no body, gathered by kind.
struct LooseItems {
  // Takes points, curves and surfaces, and vertices by way of their points.
  GeometricSet set;
  SurfaceModel model;
  // Single faces gather in one open shell, which ReadLoose moves into `model` beside the shells of
  // the connected face sets.
  Shell faces{.label = {}, .kind = ShellKind::kOpen, .faces = {}};
  Wire edges;
};

class BodyReader {
 public:
  // The reader keeps references to the result and to the shape of its part, so the result must
  // outlive it and keep the same part.
  BodyReader(SdaiModel& model, ReadGeometry& result, std::span<SdaiAppInstance* const> left_out)
      : index_(model.Attached<RepresentationIndex>()),
        items_(model, *result.part),
        result_(result),
        shape_(result.part->shape),
        left_out_(left_out.begin(), left_out.end()) {}

  void ReadRoots(const Instances& given);
  // Says what was read otherwise than the file has it.
  void ReportRepairs() const;
  // A body counts as read from the moment ReadBody begins, so one that failed halfway is included.
  bool WasRead(const SdaiAppInstance* body) const { return bodies_read_.contains(body); }
  // Stays true once a mesh was seen, also across a second ReadRoots.
  bool HasMesh() const { return has_mesh_; }

 private:
  std::vector<BodyId> ReadRepresentations(const Instances& representations);
  void ReadItems(Source representation, std::unordered_set<const SdaiAppInstance*>& seen,
                 std::vector<BodyId>& bodies);
  void ReadContext(Source representation);
  void ReadPlaced(Source representation, std::vector<BodyId>& bodies);
  void ReadLoose(Source representation, std::vector<BodyId>& bodies);
  void AddLoose(Source item, LooseItems& loose);
  void ReadConstruction(const SdaiAppInstance* representation);

  // None for a body that holds no exact geometry.
  BodyId ReadBody(Source source);
  Solid ReadSolid(Source source, ItemReader::Losses& lost);
  SurfaceModel ReadSurfaceModel(Source source, ItemReader::Losses& lost);
  Wireframe ReadWireframe(Source source, ItemReader::Losses& lost);
  GeometricSet ReadSet(Source source, ItemReader::Losses& lost);
  GeometricSet::Member ReadMember(Source source);
  std::optional<MappedItem> ReadMapped(Source representation, const SdaiAppInstance& origin,
                                       Source target);
  MapId ReadMap(Source representation, const SdaiAppInstance& origin);

  // Items inside a mapped representation are not noted; the item that maps it stands for them.
  void NoteElement(SdaiAppInstance* item) {
    if (open_maps_ == 0) result_.elements.push_back(item);
  }

  // The bodies of a mapped representation, which maps with several origins share.
  struct Mapped {
    std::optional<std::vector<BodyId>> bodies;  // absent while they are being read
    // 0 for a representation that maps nothing, 1 for one that maps such a representation, and so
    // on.
    int height = 0;                             // of the maps in it
    // One map for each origin, so mapped items with the same representation and origin share an
    // id.
    std::unordered_map<const SdaiAppInstance*, MapId> by_origin;
  };

  const RepresentationIndex& index_;
  ItemReader items_;
  ReadGeometry& result_;
  Shape& shape_;
  const std::unordered_set<const SdaiAppInstance*> left_out_;
  // Filled by ReadBody for bodies at whatever depth, mapped ones included.
  std::unordered_set<const SdaiAppInstance*> bodies_read_;
  std::unordered_map<const SdaiAppInstance*, Mapped> mapped_;
  // How many mapped representations are being read at this moment; 0 at the top level.
  int open_maps_ = 0;
  // The greatest depth that a map has reached within the representation now being read. ReadMap
  // saves and restores it around its recursion.
  int deepest_map_ = 0;
  bool has_mesh_ = false;
};

void BodyReader::ReadRoots(const Instances& given) {
  // The given representations are widened by their related ones, and both the roots and the
  // construction geometry come from that wider list.
  const Instances representations = index_.WithRelated(given);
  // Assigns and does not append, so a second call replaces the roots of the first.
  // ReadConstruction appends to them and must therefore run later.
  shape_.roots = ReadRepresentations(representations);
  result_.part->construction.clear();
  // Construction geometry alone must not make a part whose shape is a mesh pass for an exact one.
  if (result_.elements.empty() && has_mesh_) return;
  for (const SdaiAppInstance* representation : representations) {
    if (IsConstruction(representation)) ReadConstruction(representation);
  }
}

void BodyReader::ReportRepairs() const {
  const ItemReader::RepeatedCorners& closed_twice = items_.ClosedTwice();
  if (closed_twice.loops == 0) return;
  const VRNUnicodeString first = Concat('#', closed_twice.first);
  // One repaired loop gives just its number, such as #12; three give "3 times, first in #12".
  PutMsgPars(
      {closed_twice.loops == 1 ? first : Concat(closed_twice.loops, " times, first in ", first)},
      "VRNStepMsg.Imp.PolygonClosedTwice");
}

std::vector<BodyId> BodyReader::ReadRepresentations(const Instances& representations) {
  std::vector<BodyId> bodies;
  // Shared by the representations of this call, so a body listed in two of them is read once.
  std::unordered_set<const SdaiAppInstance*> seen;
  const auto for_each = [&](auto read) {
    for (const SdaiAppInstance* representation : representations) {
      // Units are taken per representation, since one file may mix them.
      const Space space = Space::Of(UnitsOfRepresentation(representation));
      if (!IsConstruction(representation)) read(Source(*representation, space));
    }
  };
  // Bodies of the whole list must be read before the first loose item: ReadLoose asks whether a
  // face or edge was read already, and would otherwise make a second copy of a body's own faces.
  for_each([&](Source representation) {
    ReadItems(representation, seen, bodies);
    ReadPlaced(representation, bodies);
  });
  for_each([&](Source representation) { ReadLoose(representation, bodies); });
  return bodies;
}

void BodyReader::ReadItems(Source representation, std::unordered_set<const SdaiAppInstance*>& seen,
                           std::vector<BodyId>& bodies) {
  const size_t count_before = bodies.size();
  for (const SdaiPrimitiveH member : representation["ITEMS"].AsAggregate()) {
    SdaiAppInstance* item = member.AsInstance();
    // Must stand before the role test, because meshes are kOther and are skipped on the next line.
    has_mesh_ |= IsKindOf(item, "TESSELLATED_ITEM");
    // The role is tested first, so `seen` holds bodies alone. A member that is no instance is not
    // skipped here but handed to ReadOrLose.
    if (item && (RoleOf(*item) != Role::kBody || !seen.insert(item).second)) continue;
    if (left_out_.contains(item)) continue;
    // Bodies and losses are counted together: an item is noted as an element if it gave a body or
    // failed. A set of mere placements changes neither count and is not noted.
    const size_t found_before = bodies.size() + shape_.lost.size();
    items_.ReadOrLose("Body", representation, "ITEMS", member, shape_.lost, [&](Source source) {
      const BodyId body = ReadBody(source);
      if (!body) return;
      bodies.push_back(body);
      result_.containers.push_back({body, representation.Number()});
    });
    if (bodies.size() + shape_.lost.size() > found_before) NoteElement(item);
  }
  // A representation that gave no body here has no say in the tolerance and causes no message
  // about its units.
  if (bodies.size() > count_before) ReadContext(representation);
}

void BodyReader::ReadContext(Source representation) {
  const SdaiAppInstance* context = representation["CONTEXT_OF_ITEMS"].AsInstance();
  // The coarsest value wins: contexts with 0.001 and 0.01 give 0.01.
  shape_.uncertainty =
      std::max(shape_.uncertainty, VRNSTEPToolsUnit::GetUncertaintyOfContext(context));
  if (!VRNSTEPToolsUnit::AssignsLengthUnit(context)) {
    PutMsgOfInstance(representation.instance(), {representation.instance().GetInstanceLabel()},
                     "VRNStepMsg.Imp.NoLengthUnit");
  }
  SayAssumedAngleUnit(representation.instance());
}

void BodyReader::ReadPlaced(Source representation, std::vector<BodyId>& bodies) {
  for (const auto& placed : index_.PlacedIn(&representation.instance())) {
    // The placed representation carries the outer one's space, because the target placement lies
    // there. ReadMap looks up the inner units by itself for the origin and the contents.
    const Source inner(*placed.representation, representation.space());
    items_.ReadOrLose("Representation", inner.Number(), shape_.lost, [&] {
      // Failing inside the callback records this placement as lost and lets the next one be read.
      if (!placed.origin || !placed.target) inner.Fail("has no usable placement");
      if (const auto item = ReadMapped(inner, *placed.origin, {*placed.target, inner.space()})) {
        bodies.push_back(shape_.bodies.Add({items_.LabelOf(inner), *item, {}}));
        // The placed representation has no item of its own in the outer one, so its first item
        // stands for it among the elements.
        NoteElement(inner["ITEMS"][0].AsInstance());
      }
    });
  }
}

void BodyReader::ReadLoose(Source representation, std::vector<BodyId>& bodies) {
  // A representation beside the main one may only point at faces or edges that a body has.
  const bool may_point = open_maps_ == 0 && !IsConstruction(&representation.instance());
  LooseItems loose;
  for (SdaiAppInstance* item : representation["ITEMS"].Instances()) {
    if (RoleOf(*item) != Role::kLoose || (may_point && items_.WasRead(*item))) continue;
    // Noted before it is read, so an item that fails still counts as geometry found.
    NoteElement(item);
    items_.ReadOrLose("Item", item->GetInstanceId(), shape_.lost, [&] {
      AddLoose({*item, representation.space()}, loose);
    });
  }
  const auto add = [&](Body::Content content) {
    // The body has no single item behind it, so it bears the representation's number and no name.
    const Label label{.name = {}, .source = representation.Number()};
    bodies.push_back(shape_.bodies.Add({label, std::move(content), {}}));
  };
  // The shell of single faces must move into the model before the model is tested for being empty.
  // Two faces, an edge and a point then give three bodies: a surface model, a wireframe and a set.
  if (!loose.faces.faces.empty()) {
    loose.model.shells.push_back({shape_.shells.Add(std::move(loose.faces)), std::nullopt});
  }
  if (!loose.model.shells.empty()) add(std::move(loose.model));
  if (!loose.edges.edges.empty()) add(Wireframe{{shape_.wires.Add(std::move(loose.edges))}, false});
  if (!loose.set.members.empty()) add(std::move(loose.set));
}

void BodyReader::AddLoose(Source item, LooseItems& loose) {
  if (item.Is("CONNECTED_FACE_SET")) {
    // There is no body yet to hold the losses of this shell, so they go to the shape.
    loose.model.shells.push_back(items_.ReadShell(item, shape_.lost));
  } else if (item.Is("FACE")) {
    loose.faces.faces.push_back(items_.ReadFace(item));
  } else if (item.Is("EDGE")) {
    loose.edges.edges.push_back(items_.ReadEdge(item));
  } else {
    // A vertex is reduced to its geometry, as a set holds points and not topology.
    loose.set.members.push_back(
        ReadMember(item.Is("VERTEX") ? item.Follow("VERTEX_GEOMETRY") : item));
  }
}

void BodyReader::ReadConstruction(const SdaiAppInstance* representation) {
  const Space space = Space::Of(UnitsOfRepresentation(representation));
  const Source source(*representation, space);
  ConstructionGeometry construction;
  construction.name = source["NAME"].Text();
  // A fresh set, so a body that an ordinary representation also lists is read again as
  // construction geometry.
  std::unordered_set<const SdaiAppInstance*> seen;
  const size_t material_lost = shape_.lost.size();
  ReadItems(source, seen, construction.bodies);
  ReadLoose(source, construction.bodies);
  shape_.lost.resize(material_lost);  // what is lost here takes nothing from the measures
  // Placements were passed over as kOther by both readers above; here those that can be read
  // become named axis systems.
  for (SdaiAppInstance* item : source["ITEMS"].Instances()) {
    if (const auto placement = VRNStepReadPlacement(item, space.units)) {
      construction.axis_systems.push_back({item->GetAttr("NAME").Text(), *placement});
    }
  }
  // With neither bodies nor axis systems, no entry is made, even if the representation has a name.
  if (construction.bodies.empty() && construction.axis_systems.empty()) return;
  // The bodies become roots of the shape as well. This must come before the move below, which
  // empties the list.
  shape_.roots.insert(shape_.roots.end(), construction.bodies.begin(), construction.bodies.end());
  result_.part->construction.push_back(std::move(construction));
}

BodyId BodyReader::ReadBody(Source source) {
  // Marked before reading, so that a solid that fails is reported as lost and not once more as
  // unused.
  bodies_read_.insert(&source.instance());
  Body body{.label = items_.LabelOf(source), .content = {}, .lost = {}};
  if (source.Is("MANIFOLD_SOLID_BREP")) {
    body.content = ReadSolid(source, body.lost);
  } else if (source.Is("SHELL_BASED_SURFACE_MODEL") || source.Is("FACE_BASED_SURFACE_MODEL")) {
    body.content = ReadSurfaceModel(source, body.lost);
  } else if (source.Is("SHELL_BASED_WIREFRAME_MODEL") || source.Is("EDGE_BASED_WIREFRAME_MODEL")) {
    body.content = ReadWireframe(source, body.lost);
  } else if (source.Is("GEOMETRIC_SET")) {
    GeometricSet set = ReadSet(source, body.lost);
    // Reached when the set held nothing but placements or nothing at all; ReadSet itself fails if
    // members were lost and none remain.
    if (set.members.empty()) return {};
    body.content = std::move(set);
  } else if (source.Is("MAPPED_ITEM")) {
    const Source map = source.Follow("MAPPING_SOURCE");
    // Representation and origin come from the shared map, the target from this item. The target is
    // read in the space of the representation that holds the item.
    const std::optional<MappedItem> item =
        ReadMapped(map.Follow("MAPPED_REPRESENTATION"), map.Follow("MAPPING_ORIGIN").instance(),
                   source.Follow("MAPPING_TARGET"));
    // A mapped representation without bodies is no failure; it simply gives no body here.
    if (!item) return {};
    body.content = *item;
  } else {
    source.Fail("is no geometry that can be carried");
  }
  return shape_.bodies.Add(std::move(body));
}

Solid BodyReader::ReadSolid(Source source, ItemReader::Losses& lost) {
  const auto read_shell = [&](Source shell) {
    const Oriented<Shell> use = items_.ReadShell(shell, lost);
    shape_.shells[use.item].kind = ShellKind::kClosed;  // whatever a careless file calls it
    return use;
  };
  // The outer shell is read outside the tolerant loop, so its failure loses the solid, whereas a
  // bad void is lost alone and the solid stays.
  Solid solid{read_shell(source.Follow("OUTER")), {}, source.Is("FACETED_BREP")};
  items_.ReadEachOrLose("Void", source, "VOIDS", lost,
                        [&](Source shell) { solid.voids.push_back(read_shell(shell)); });
  return solid;
}

SurfaceModel BodyReader::ReadSurfaceModel(Source source, ItemReader::Losses& lost) {
  SurfaceModel model{{}, source.Is("FACE_BASED_SURFACE_MODEL")};
  // The two entities keep their shells under different attribute names, so the flag chosen above
  // also decides where to look.
  const SdaiString list = model.face_based ? SdaiString("FBSM_FACES") : "SBSM_BOUNDARY";
  items_.ReadEachOrLose("Shell", source, list, lost, [&](Source shell) {
    model.shells.push_back(items_.ReadShell(shell, lost));
  });
  // Some losses are tolerated: with one of three shells bad, the body keeps two and lists one
  // loss. With none left, the body itself fails.
  if (model.shells.empty()) source.FailAt(list);
  return model;
}

Wireframe BodyReader::ReadWireframe(Source source, ItemReader::Losses& lost) {
  Wireframe model{{}, source.Is("SHELL_BASED_WIREFRAME_MODEL")};
  const SdaiString list = model.shell_based ? SdaiString("SBWM_BOUNDARY") : "EBWM_BOUNDARY";
  items_.ReadEachOrLose("Wire", source, list, lost,
                        [&](Source wire) { model.wires.push_back(items_.ReadWire(wire)); });
  // As for surface models, a wireframe with no readable wire fails as a whole.
  if (model.wires.empty()) source.FailAt(list);
  return model;
}

GeometricSet BodyReader::ReadSet(Source source, ItemReader::Losses& lost) {
  GeometricSet set{{}, source.Is("GEOMETRIC_CURVE_SET")};
  items_.ReadEachOrLose("Element", source, "ELEMENTS", lost, [&](Source member) {
    // Placements in a set are passed over without counting as lost.
    if (!member.Is("PLACEMENT")) set.members.push_back(ReadMember(member));
  });
  // Empty with losses means that nothing could be read, which is a failure. Empty without losses
  // goes back to ReadBody, which makes no body of it.
  if (set.members.empty() && !lost.empty()) source.FailAt("ELEMENTS");
  return set;
}

GeometricSet::Member BodyReader::ReadMember(Source source) {
  if (source.Is("POINT")) return items_.ReadPoint(source);
  if (source.Is("CURVE")) return items_.ReadCurve(source);
  // Takes whatever is neither point nor curve, so an unexpected entity ends up in the surface
  // reader.
  return items_.ReadSurface(source);
}

std::optional<MappedItem> BodyReader::ReadMapped(Source representation,
                                                 const SdaiAppInstance& origin, Source target) {
  // The target is read before the map, so an unusable one stops here, before the representation's
  // bodies are added to the shape.
  MappedItem item{.map = {}, .target = {}};
  if (target.Is("CARTESIAN_TRANSFORMATION_OPERATOR")) {
    item.target = ReadOperator(target);
  } else {
    item.target = target.AsPlacement();
  }
  item.map = ReadMap(representation, origin);
  return item.map ? std::optional(item) : std::nullopt;
}

MapId BodyReader::ReadMap(Source representation, const SdaiAppInstance& origin) {
  if (!representation.Is("REPRESENTATION")) representation.Fail("is no representation");
  // Bounds the recursion on the way down; the later test covers a representation that was read
  // before and is now reused at a greater depth.
  if (open_maps_ >= kMaxNesting) representation.Fail("is mapped through too many others");
  // Looks up the representation, so its bodies are read on first use and merely referred to
  // afterwards. The recursion below may add entries, but references into an unordered_map survive
  // that.
  const auto [found, is_new] = mapped_.try_emplace(&representation.instance());
  Mapped& mapped = found->second;
  if (is_new) {
    // Starts measuring depth afresh at this representation's own level and keeps the outer value
    // aside.
    const int deepest_outside = std::exchange(deepest_map_, ++open_maps_);
    mapped.bodies = ReadRepresentations(index_.WithRelated(std::array{&representation.instance()}));
    // The deepest level reached minus the own level is the height. At level 1 with one map inside
    // at level 2, that is 2 - 1 = 1. The level is closed in the same step.
    mapped.height = std::exchange(deepest_map_, deepest_outside) - open_maps_--;
  }
  // The entry exists from the start of reading, but its bodies are filled in at the end. Finding
  // them absent means that the representation has led back to itself.
  if (!mapped.bodies) representation.Fail("is mapped into itself");
  // With two maps open, reusing a representation of height 3 reaches depth 2 + 1 + 3 = 6, although
  // nothing is read again.
  const int depth = open_maps_ + 1 + mapped.height;
  if (depth > kMaxNesting) representation.Fail("is mapped through too many others");
  // Passes the depth on to the representation that encloses this map, whose height depends on it.
  deepest_map_ = std::max(deepest_map_, depth);

  MapId& map = mapped.by_origin[&origin];
  // For a representation without bodies the id stays empty, which ReadMapped turns into no item.
  if (!map && !mapped.bodies->empty()) {
    // The origin belongs to the mapped representation, so it is read in that one's units and not
    // in those of the place it is mapped to.
    const Space space = Space::Of(UnitsOfRepresentation(&representation.instance()));
    map = shape_.maps.Add(
        {items_.LabelOf(representation), Source(origin, space).AsPlacement(), *mapped.bodies});
  }
  return map;
}

// For a file whose product leads to no geometry: every shape that is not there to be mapped.
Instances FreeRepresentations(const SdaiModel& model) {
  std::unordered_set<const SdaiAppInstance*> mapped;
  // Gathered before the shapes are looked at, since a map may come anywhere in the file.
  for (const SdaiAppInstance* map : model.GetEntityExtent("REPRESENTATION_MAP")) {
    mapped.insert(map->GetAttr("MAPPED_REPRESENTATION").AsInstance());
  }
  Instances representations;
  for (const SdaiAppInstance* shape : model.GetEntityExtent("SHAPE_REPRESENTATION")) {
    const auto is_body = [](const SdaiAppInstance* item) { return RoleOf(*item) == Role::kBody; };
    const SdaiInstanceRange items = shape->GetAttr("ITEMS").Instances();
    // One body among the items is enough, but a shape with loose items alone is not taken.
    // Draughting models are left out even where they hold something that counts as a body.
    if (!mapped.contains(shape) && !shape->IsKindOf("DRAUGHTING_MODEL") &&
        std::any_of(items.begin(), items.end(), is_body)) {
      representations.push_back(shape);
    }
  }
  return representations;
}

}  // namespace

ReadGeometry ReadBodies(SdaiModel& model) {
  ReadGeometry result;
  BodyReader reader(model, result, {});
  // A mesh counts as something found, so a part that has just a mesh does not set off the search
  // for free shapes.
  const auto found_nothing = [&] { return result.elements.empty() && !reader.HasMesh(); };
  reader.ReadRoots(model.Attached<RepresentationIndex>().OfProducts());
  // The second attempt uses the same reader, so solids and mapped representations from the first
  // are still remembered.
  if (found_nothing()) reader.ReadRoots(FreeRepresentations(model));
  // Chosen after both attempts: the first message applies if the model gave nothing at all, the
  // second if other geometry was found.
  const std::string_view key =
      found_nothing() ? "VRNStepMsg.Imp.UnreachedSolid" : "VRNStepMsg.Imp.UnusedSolid";
  for (const SdaiAppInstance* solid : model.GetEntityExtent("MANIFOLD_SOLID_BREP")) {
    if (!reader.WasRead(solid)) PutMsgPars({solid->GetInstanceLabel()}, key);
  }
  reader.ReportRepairs();
  return result;
}

ReadGeometry ReadBodies(SdaiModel& model, std::span<SdaiAppInstance* const> representations,
                        std::span<SdaiAppInstance* const> left_out) {
  ReadGeometry result;
  BodyReader reader(model, result, left_out);
  // Reads just what the caller names, with its related representations. There is no search for
  // free shapes and no message about unread solids, since the caller chose to leave the others
  // aside.
  reader.ReadRoots({representations.begin(), representations.end()});
  reader.ReportRepairs();
  return result;
}

}  // namespace pelorin::brep

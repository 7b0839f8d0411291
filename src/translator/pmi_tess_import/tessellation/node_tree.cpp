// The roots, the node tree and the placements of repositioned sets.
#include <algorithm>
#include <limits>

#include "host/base/environment.h"
#include "host/base/registry.h"
#include "host/exchange/messages.h"
#include "host/geometry/shape.h"
#include "host/step/brep/representation_index.h"
#include "host/step/placements.h"
#include "host/step/tools.h"
#include "host/step/units.h"
#include "translator/pmi_tess_import/tessellation/tessellated_representation.h"

namespace pelorin {
namespace {

// Both switches are read once, when this file's constants are initialised, so a change of the
// environment during the run has no effect on them.
const bool kFacetedAsTessellated = IsEnvSet("VRNDXSTEPFacetedAsTess");
const bool kSumsEdgeLengths = IsEnvSet("VRNDXGPEdgeInSTEPTess_Validation");

// GetNodeType compares these names exactly, so a subtype has to be listed by its own name, as the
// representation with accuracy parameters is. Repositioned sets and mapped items are groups too,
// but are recognised by kind.
constexpr std::array<std::string_view, 4> kGroupTypes = {
    "TESSELLATED_SHAPE_REPRESENTATION", "FACETED_BREP_SHAPE_REPRESENTATION",
    "TESSELLATED_SHAPE_REPRESENTATION_WITH_ACCURACY_PARAMETERS", "TESSELLATED_GEOMETRIC_SET"};
constexpr std::array<std::string_view, 3> kBodyTypes = {"TESSELLATED_SOLID", "FACETED_BREP",
                                                        "TESSELLATED_WIRE"};
// Such a set has no faces below it. It is a node that holds itself as its one leaf, and
// GetNodeType tells the two roles apart by current_node_.
constexpr std::array<std::string_view, 2> kSurfaceSetTypes = {"TRIANGULATED_SURFACE_SET",
                                                              "COMPLEX_TRIANGULATED_SURFACE_SET"};
// The last two names are the faces of a faceted solid; the others are tessellated items.
constexpr std::array<std::string_view, 7> kLeafTypes = {
    "TESSELLATED_VERTEX", "TESSELLATED_EDGE",          "TESSELLATED_CONNECTING_EDGE",
    "TRIANGULATED_FACE",  "COMPLEX_TRIANGULATED_FACE", "FACE_SURFACE",
    "ORIENTED_FACE"};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

// Such a node must be of both kinds at once, which one type name does not tell, so it is tested by
// kind. The set brings the items, the other kind the placement.
bool IsRepositionedSet(const SdaiAppInstance& node) {
  return node.IsKindOf("REPOSITIONED_TESSELLATED_ITEM") &&
         node.IsKindOf("TESSELLATED_GEOMETRIC_SET");
}

// The members of a group: its ITEMS, else its CHILDREN; those of the representation that a mapped
// item maps.
SdaiAggrInstance MembersOfGroup(const SdaiAppInstance& node) {
  if (node.IsKindOf("MAPPED_ITEM")) {
    const SdaiPrimitiveH map = node.GetAttr("MAPPING_SOURCE");
    return map.GetAttr("MAPPED_REPRESENTATION").GetAttr("ITEMS").AsAggregate();
  }
  // What decides is whether ITEMS is an aggregate, not whether it has members: an empty one gives
  // a group without members and does not fall back to CHILDREN.
  const SdaiPrimitiveH items = node.GetAttr("ITEMS");
  return items.IsAggregate() ? items.AsAggregate() : node.GetAttr("CHILDREN").AsAggregate();
}

// Members of other kinds are left out of children_, so an index into children_ need not be the
// member's position in the file's ITEMS.
bool IsBodyMember(const SdaiAppInstance* member) {
  return IsKindOf(member, "FACE_SURFACE") || IsKindOf(member, "TESSELLATED_FACE") ||
         IsKindOf(member, "TESSELLATED_EDGE") || IsKindOf(member, "TESSELLATED_VERTEX");
}

// The faces of a faceted solid's outer shell, and whether the shell is used reversed. A face that
// is no face surface is a child too: it is read as no mesh, and its solid says so.
SdaiAggrInstance FacesOfOuterShell(const SdaiAppInstance& solid, bool& reversed) {
  const SdaiAppInstance* shell = solid.GetAttr("OUTER").AsInstance();
  reversed = false;
  // An oriented shell wraps the shell that owns the faces, so its orientation is taken first and
  // the pointer then moves on to the inner shell. Reversed is written on each call, so no value of
  // an earlier solid remains.
  if (IsKindOf(shell, "ORIENTED_CLOSED_SHELL")) {
    reversed = shell->GetAttr("ORIENTATION").AsBoolean() == false;
    shell = shell->GetAttr("CLOSED_SHELL_ELEMENT").AsInstance();
  }
  return Attr(shell, "CFS_FACES").AsAggregate();
}

// The frame that a mapped item's target puts its map's origin on.
std::optional<VRNMathTransformation> TargetFrame(const SdaiAppInstance* target,
                                                 const UnitFactors& units) {
  // A target that is no transformation operator is read as a placement, the same way as the map's
  // origin.
  if (!IsKindOf(target, "CARTESIAN_TRANSFORMATION_OPERATOR")) {
    return VRNStepReadStatedFrame(target, units);
  }
  // The units go to the origin alone, since a direction has no length to convert. An operator
  // without a readable origin gives no frame, while the axes are handed on to FrameOf as they were
  // read.
  const std::optional<VRNMathPoint> origin =
      VRNStepReadStatedPoint(target->GetAttr("LOCAL_ORIGIN").AsInstance(), units);
  if (!origin) return std::nullopt;
  const auto axis = [&](SdaiString name) {
    return VRNStepReadDirection(target->GetAttr(name).AsInstance());
  };
  return geometry::FrameOf({.origin = *origin,
                            .axis_1 = axis("AXIS1"),
                            .axis_2 = axis("AXIS2"),
                            .axis_3 = axis("AXIS3"),
                            .scale = target->GetAttr("SCALE").AsReal()});
}

// Takes the mapped representation's items from the map's origin to the item's target. One that
// cannot be read lies beyond any mesh, so that the copy is said to be lost, not put at the origin.
VRNMathTransformation MappingOf(const SdaiAppInstance& item, const UnitFactors& units) {
  const SdaiPrimitiveH map = item.GetAttr("MAPPING_SOURCE");
  const std::optional<VRNMathTransformation> origin =
      VRNStepReadStatedFrame(map.GetAttr("MAPPING_ORIGIN").AsInstance(), units);
  const std::optional<VRNMathTransformation> target =
      TargetFrame(item.GetAttr("MAPPING_TARGET").AsInstance(), units);
  // Read from right to left: first out of the map's origin, then into the target. With unturned
  // frames, the origin at (10, 0, 0) and the target at (0, 5, 0), the point (10, 0, 0) goes to (0,
  // 0, 0) and then to (0, 5, 0). Any scale comes from the target, so the rigid inverse is enough
  // for the origin.
  if (origin && target) return *target * origin->RigidInverse();
  constexpr double kBeyond = std::numeric_limits<double>::infinity();
  return {{}, {kBeyond, kBeyond, kBeyond}};
}

// The shape representations that are read as meshes, in the order of the file.
std::vector<SdaiAppInstance*> MeshRepresentations(const SdaiModel& model) {
  std::vector<SdaiAppInstance*> found = model.GetEntityExtent("TESSELLATED_SHAPE_REPRESENTATION");
  if (!kFacetedAsTessellated) return found;
  const std::vector<SdaiAppInstance*> faceted =
      model.GetEntityExtent("FACETED_BREP_SHAPE_REPRESENTATION");
  std::vector<SdaiAppInstance*> merged;
  merged.reserve(found.size() + faceted.size());
  // A merge needs both lists in ascending order of Index, and keeps that order: indexes 2, 9 and 5
  // give 2, 5, 9. Appending one list to the other would lose the order of the file.
  std::ranges::merge(found, faceted, std::back_inserter(merged), {}, &SdaiAppInstance::Index,
                     &SdaiAppInstance::Index);
  return merged;
}

// Those that the product's shapes are or lead to by relationships, as for its exact geometry.
// Without a product, those that the products' shapes lead to, else all, as for a file whose
// products lead to none.
std::vector<SdaiAppInstance*> RootCandidates(SdaiModel& model, const TessellationSource& source) {
  std::vector<SdaiAppInstance*> all = MeshRepresentations(model);
  const auto& index = model.Attached<brep::RepresentationIndex>();
  const brep::Instances reached =
      index.WithRelated(source.filtered ? source.shapes : index.OfProducts());
  const std::unordered_set<const SdaiAppInstance*> shapes(reached.begin(), reached.end());
  // A copy, because the full list is still needed as the fallback. Erasing from it keeps the order
  // of the file, which the set of reached shapes does not have.
  std::vector<SdaiAppInstance*> named = all;
  std::erase_if(named, [&](const SdaiAppInstance* each) { return !shapes.contains(each); });
  // With a filter an empty result stands: this product has no mesh, and those of other products
  // must not be taken for its own. Without a filter an empty result means that no product leads to
  // a mesh, so all are read.
  return source.filtered || !named.empty() ? named : all;
}

}  // namespace

bool ReadsFacetedAsTessellated() { return kFacetedAsTessellated; }
bool SumsTessellatedEdgeLengths() { return kSumsEdgeLengths; }

HRESULT VRNDXSTEPTessellatedRepresentation::Initialize(TessellationSource source) {
  source_ = std::move(source);
  return E_FAIL;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetRepresentationType(VRNUnicodeString& kind) {
  kind = VRNUnicodeString(kTessellatedKind);
  return S_OK;
}

// The roots are gathered on the first call that has a model, and later calls only count them
// again. Without a model roots_read_ stays false, so a call after the source is set still reads
// them. GetRootNode hands out what is gathered here and finds nothing before this call.
HRESULT VRNDXSTEPTessellatedRepresentation::GetRootNodes(unsigned& count) {
  count = 0;
  if (!roots_read_ && source_.model) {
    roots_read_ = true;
    // The switch adds faceted B-reps to the file's own meshes. A context may serve several
    // products, so it alone does not tell a product's meshes from another's.
    for (SdaiAppInstance* representation : RootCandidates(*source_.model, source_)) {
      if (representation->IsKindOf("DRAUGHTING_MODEL")) continue;
      const SdaiAppInstance* context = representation->GetAttr("CONTEXT_OF_ITEMS").AsInstance();
      // A representation without a context is no root, as its units cannot be told. With a filter
      // the context must also be the source's own, compared by address.
      if (!context || (source_.filtered && context != source_.context)) continue;
      // The two factors are kept as members because GetNodePlacement converts with them, so the
      // roots must be read before a placement is asked for. Without readable units both are 1,
      // which leaves the file's numbers as they stand.
      if (const std::optional<UnitFactors> factors = VRNSTEPToolsUnit::GetUnitOfContext(context)) {
        angle_factor_ = factors->angle;
        length_factor_ = factors->length;
      } else {
        angle_factor_ = length_factor_ = 1;
      }
      // As for a body: a unit that cannot be read, or none, leaves the millimetre.
      if (!VRNSTEPToolsUnit::AssignsLengthUnit(context))
        PutMsgOfInstance(*representation, {representation->GetInstanceLabel()},
                         "VRNStepMsg.Imp.NoLengthUnit");
      SayAssumedAngleUnit(*representation);
      roots_.push_back(representation);
      if (representation->IsKindOf("FACETED_BREP_SHAPE_REPRESENTATION")) ++faceted_roots_;
    }
  }
  count = static_cast<unsigned>(roots_.size());
  return count > 0 ? S_OK : E_FAIL;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetRootNode(unsigned index, TessNode& node) {
  node = nullptr;
  if (index >= roots_.size()) return E_FAIL;
  node = roots_[index];
  return S_OK;
}

// Type is written only on success. The group test comes first, and a mapped item that the source
// lists in left_out is no group and falls through to the last branch. There a tessellated item of
// an unlisted type gets a code of its own, apart from the plain failure of a foreign entity.
HRESULT VRNDXSTEPTessellatedRepresentation::GetNodeType(TessNode node, unsigned& type) {
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance) return E_FAIL;
  const std::string_view name = instance->GetInstanceTypeName();
  if (IsOneOf(name, kGroupTypes) || IsRepositionedSet(*instance) || IsMappedCopy(*instance)) {
    type = static_cast<unsigned>(TessNodeType::kGroup);
  } else if (IsOneOf(name, kBodyTypes)) {
    type = static_cast<unsigned>(TessNodeType::kBody);
  } else if (name == "TESSELLATED_SHELL") {
    type = static_cast<unsigned>(TessNodeType::kShell);
  } else if (name == "TESSELLATED_POINT_SET") {
    // A point set is its own child, so one pointer stands for two nodes. Until GetChildNode has
    // made it current it is the shell to descend into; after that it is the leaf with the points.
    // Without this switch a walk down the tree would meet the same set without end.
    type = static_cast<unsigned>(instance == current_node_ ? TessNodeType::kLeaf
                                                           : TessNodeType::kShell);
  } else if (IsOneOf(name, kSurfaceSetTypes)) {
    type = static_cast<unsigned>(instance == current_node_ ? TessNodeType::kLeaf
                                                           : TessNodeType::kSurfaceSet);
  } else if (IsOneOf(name, kLeafTypes)) {
    type = static_cast<unsigned>(TessNodeType::kLeaf);
  } else {
    return instance->IsKindOf("TESSELLATED_ITEM") ? kNodeNotRead : E_FAIL;
  }
  return S_OK;
}

// For a group this counts and leaves the shared state alone. For a body, shell or surface set it
// also fills children_ and child_set_, which GetChildNode and IsChildOfCurrent read afterwards, so
// the lists belong to the node that was asked about last.
HRESULT VRNDXSTEPTessellatedRepresentation::GetChildNodesOfRoot(TessNode node, unsigned& count) {
  count = 0;
  unsigned type = 0;
  const HRESULT result = GetNodeType(node, type);  // fails for a null node
  if (Failed(result)) return result;
  const SdaiAppInstance* instance = AsInstance(node);
  switch (static_cast<TessNodeType>(type)) {
    case TessNodeType::kGroup:
      count = static_cast<unsigned>(MembersOfGroup(*instance).size());
      break;
    case TessNodeType::kBody:
    case TessNodeType::kShell:
      // All of this describes the previous body. If it stayed, faces of that body would pass for
      // children of this one, and its reversed shell would turn this one's faces.
      children_.clear();
      child_set_.clear();
      face_points_.clear();
      faces_by_loop_.clear();
      shell_reversed_ = false;
      if (instance->IsKindOf("TESSELLATED_POINT_SET")) {
        children_.push_back(instance);
      } else if (kFacetedAsTessellated && instance->IsKindOf("FACETED_BREP")) {
        for (const SdaiAppInstance* face :
             FacesOfOuterShell(*instance, shell_reversed_).Instances()) {
          if (IsKindOf(face, "FACE")) children_.push_back(face);
        }
        // Must follow the loop, since it walks children_ and reads shell_reversed_, which
        // FacesOfOuterShell has just set. It notes in faces_by_loop_ the faces that it turns.
        OrientFacetedShell(*instance);
      } else {
        for (const SdaiAppInstance* member : instance->GetAttr("ITEMS").AsAggregate().Instances()) {
          if (IsBodyMember(member)) children_.push_back(member);
        }
      }
      child_set_.insert(children_.begin(), children_.end());
      count = static_cast<unsigned>(children_.size());
      break;
    case TessNodeType::kSurfaceSet:
      // The set becomes its own single child. IsChildOfCurrent still says no for it, as it is then
      // the current node too, so it does not look to itself for a colour.
      children_.assign(1, instance);
      child_set_ = {instance};
      face_points_.clear();
      count = 1;
      break;
    case TessNodeType::kLeaf:
      break;
  }
  return count > 0 ? S_OK : result;
}

// A group's members are read from the file on each call. The children of the other nodes come from
// the list that GetChildNodesOfRoot left, and that list is not checked against node, so that call
// must have been made for this same node last.
HRESULT VRNDXSTEPTessellatedRepresentation::GetChildNode(TessNode node, unsigned index,
                                                         TessNode& child) {
  child = nullptr;
  unsigned type = 0;
  const HRESULT result = GetNodeType(node, type);  // fails for a null node
  if (Failed(result)) return result;
  const SdaiAppInstance* instance = AsInstance(node);
  switch (static_cast<TessNodeType>(type)) {
    case TessNodeType::kGroup: {
      const SdaiAggrInstance members = MembersOfGroup(*instance);
      if (index < members.size()) child = members[index].AsInstance();
      break;
    }
    case TessNodeType::kBody:
    case TessNodeType::kShell:
    case TessNodeType::kSurfaceSet:
      // Set even where the index is out of range. From here on this node is the parent whose
      // colour and curve style a child may take, and a point set or surface set counts as a leaf.
      current_node_ = instance;
      if (index < children_.size()) child = children_[index];
      break;
    case TessNodeType::kLeaf:
      break;
  }
  // An index past the end gives a null child with the code of GetNodeType, which is no failure
  // here, so a caller has to test the child as well.
  return child ? S_OK : result;
}

bool VRNDXSTEPTessellatedRepresentation::IsMappedCopy(const SdaiAppInstance& node) const {
  // The source's list is searched by address, so it must hold instances of this same model.
  return node.IsKindOf("MAPPED_ITEM") &&
         std::ranges::find(source_.left_out, &node) == source_.left_out.end();
}

bool VRNDXSTEPTessellatedRepresentation::IsChildOfCurrent(const SdaiAppInstance* node) const {
  // The current node is excluded because a point set or surface set is in its own child set. The
  // look-ups of colour and curve style call themselves on the parent and rely on this to stop.
  return current_node_ && node != current_node_ && child_set_.contains(node);
}

// The axes are made orthonormal, and take the standard's defaults where the file states none.
HRESULT VRNDXSTEPTessellatedRepresentation::GetNodePlacement(TessNode node,
                                                             VRNMathTransformation& placement) {
  placement = {};
  const SdaiAppInstance* instance = AsInstance(node);
  unsigned type = 0;
  // Only a group can have a placement. Placement has been reset by now, so no value of an earlier
  // call survives a failure.
  if (!instance || Failed(GetNodeType(node, type)) ||
      type != static_cast<unsigned>(TessNodeType::kGroup)) {
    return E_FAIL;
  }
  // A mapped item succeeds even where its frames cannot be read: MappingOf then answers with an
  // infinite offset, so S_OK does not promise finite numbers.
  if (instance->IsKindOf("MAPPED_ITEM")) {
    placement = MappingOf(*instance, {angle_factor_, length_factor_});
    return S_OK;
  }
  if (!instance->IsKindOf("TESSELLATED_GEOMETRIC_SET")) return E_FAIL;
  const std::optional<VRNMathTransformation> read = VRNStepReadStatedFrame(
      instance->GetAttr("LOCATION").AsInstance(), {angle_factor_, length_factor_});
  if (!read) return E_FAIL;
  placement = *read;
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetNodePosition(TessNode node,
                                                            std::array<float, 9>& axes,
                                                            std::array<float, 3>& origin) {
  VRNMathTransformation placement;
  const HRESULT result = GetNodePlacement(node, placement);
  // On failure all twelve numbers are 0, which is not the identity, so a caller must look at the
  // result before it applies them.
  axes.fill(0);
  origin.fill(0);
  if (result == S_OK) ToNodePosition(placement, axes, origin);
  return result;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetNodeIdentifier(TessNode node,
                                                              VRNUnicodeString& identifier) {
  const SdaiAppInstance* instance = AsInstance(node);
  // A null node is answered with "0" and no error. A set and the leaf that it holds are one
  // instance and so share one identifier.
  identifier = instance ? Concat(instance->GetInstanceId()) : VRNUnicodeString("0");
  return S_OK;
}

const Registered<VRNDXSTEPTessellatedRepresentation> kTessellatedRepresentation({});

}  // namespace pelorin

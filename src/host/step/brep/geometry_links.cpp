/*
 * Answers, for an id, which STEP instance it was written to, how large it is and whether it is
 * construction geometry. Lookups ask the exact geometry first and then the mesh table. All calls
 * work on one record shared in this file: InitMapping or SetCompleteTable goes before SetGeometry,
 * which drops the ids it was not told to keep, the queries follow, and CleanMapping empties the
 * record.
 */
#include "host/step/brep/geometry_links.h"

#include <unordered_map>
#include <unordered_set>

#include "host/step/brep/written_geometry.h"

namespace pelorin {
namespace {

using geometry::ItemId;

struct MeshItem {
  SdaiAppInstance* instance;
  std::optional<GeometrySize> size;
};

// The items of the construction geometry of a part, and its bodies.
std::unordered_set<ItemId> ConstructionItems(const ExactPart& part) {
  std::unordered_set<ItemId> items;
  const geometry::Shape& shape = part.shape;
  const auto add_body = [&](geometry::BodyId body) {
    items.insert(body);
    // A body with any other content adds just its own id.
    const geometry::Body::Content& content = shape[body].content;
    if (const auto* set = std::get_if<geometry::GeometricSet>(&content)) {
      for (const auto& member : set->members) {
        std::visit([&](auto id) { items.insert(id); }, member);
      }
    } else if (const auto* model = std::get_if<geometry::SurfaceModel>(&content)) {
      for (const auto& shell : model->shells) {
        items.insert(shell.item);
        for (const auto& face : shape[shell.item].faces) items.insert(face.item);
      }
    } else if (const auto* frame = std::get_if<geometry::Wireframe>(&content)) {
      for (const geometry::WireId wire : frame->wires) {
        items.insert(wire);
        for (const auto& edge : shape[wire].edges) items.insert(edge.item);
      }
    }
  };
  for (const ConstructionGeometry& some : part.construction) {
    for (const geometry::BodyId body : some.bodies) add_body(body);
  }
  return items;
}

struct Links {
  bool complete = true;
  std::unordered_set<int> wanted;
  std::unordered_map<int, MeshItem> mesh;
  std::shared_ptr<const brep::WrittenGeometry> exact;
  std::optional<geometry::ItemMeasurer> measurer;          // of `exact`
  std::optional<std::unordered_set<ItemId>> construction;  // of `exact`, once asked for

  SdaiAppInstance* ExactInstance(int id) const {
    return exact ? exact->InstanceOf(ItemId::FromInt(id)) : nullptr;
  }
  MeshItem MeshItemOf(int id) const {
    // MeshItem() zeroes the pointer, so an unknown id gives a null instance and no size.
    const auto found = mesh.find(id);
    return found == mesh.end() ? MeshItem() : found->second;
  }
};

Links links;

}  // namespace

bool VRNStepGeometryLinks::InitMapping(std::span<const int> ids) {
  // Ids add up over calls until CleanMapping: {3, 7} and then {9} leaves 3, 7 and 9 wanted.
  links.wanted.insert(ids.begin(), ids.end());
  links.complete = false;
  return !ids.empty();
}

void VRNStepGeometryLinks::SetCompleteTable(bool complete) { links.complete = complete; }

void VRNStepGeometryLinks::SetGeometry(int id, SdaiAppInstance* instance,
                                       std::optional<GeometrySize> size) {
  if (links.complete || links.wanted.contains(id)) links.mesh[id] = {instance, size};
}

void VRNStepGeometryLinks::SetExactGeometry(std::shared_ptr<const brep::WrittenGeometry> geometry) {
  // The shape must be read before the move, which leaves `geometry` null; the argument itself must
  // not be null. The construction set belongs to the former geometry, so it is dropped and built
  // again when next asked for.
  links.measurer.emplace(geometry->Part().shape);
  links.construction.reset();
  links.exact = std::move(geometry);
}

SdaiAppInstance* VRNStepGeometryLinks::GetSTEPGeoByQMKId(int id) {
  SdaiAppInstance* exact = links.ExactInstance(id);
  return exact ? exact : links.MeshItemOf(id).instance;
}

std::optional<GeometrySize> VRNStepGeometryLinks::GetQMKGeoByQMKId(int id) {
  if (!links.ExactInstance(id)) return links.MeshItemOf(id).size;
  const ItemId item = ItemId::FromInt(id);
  // The measurer is there whenever ExactInstance finds something, since SetExactGeometry fills
  // both. An exact item with neither length nor area has no size; the mesh is not asked.
  if (const auto length = links.measurer->Length(item)) return GeometrySize{.length = *length};
  if (const auto area = links.measurer->Area(item)) return GeometrySize{.area = *area};
  return std::nullopt;
}

bool VRNStepGeometryLinks::GetIsGeometryFromAnnotationSetByQMKId(int id) {
  if (!links.exact) return false;
  if (!links.construction) links.construction = ConstructionItems(links.exact->Part());
  return links.construction->contains(ItemId::FromInt(id));
}

// This also gives up the share in the exact geometry and makes the table complete again.
void VRNStepGeometryLinks::CleanMapping() { links = {}; }

}  // namespace pelorin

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

struct Links {
  std::unordered_set<int> wanted;
  std::unordered_map<int, MeshItem> mesh;
  std::shared_ptr<const brep::WrittenGeometry> exact;
  std::optional<geometry::ItemMeasurer> measurer;  // of `exact`

  SdaiAppInstance* ExactInstance(int id) const {
    return exact ? exact->InstanceOf(ItemId::FromInt(id)) : nullptr;
  }
  MeshItem MeshItemOf(int id) const {
    const auto found = mesh.find(id);
    return found == mesh.end() ? MeshItem() : found->second;
  }
};

Links links;

}  // namespace

bool VRNStepGeometryLinks::InitMapping(std::span<const int> ids) {
  links.wanted.insert(ids.begin(), ids.end());
  return !ids.empty();
}

void VRNStepGeometryLinks::SetGeometry(int id, SdaiAppInstance* instance,
                                       std::optional<GeometrySize> size) {
  if (links.wanted.empty() || links.wanted.contains(id)) links.mesh[id] = {instance, size};
}

void VRNStepGeometryLinks::SetExactGeometry(std::shared_ptr<const brep::WrittenGeometry> geometry) {
  links.measurer.emplace(geometry->Part().shape);
  links.exact = std::move(geometry);
}

SdaiAppInstance* VRNStepGeometryLinks::GetSTEPGeoByQMKId(int id) {
  SdaiAppInstance* exact = links.ExactInstance(id);
  return exact ? exact : links.MeshItemOf(id).instance;
}

std::optional<GeometrySize> VRNStepGeometryLinks::GetQMKGeoByQMKId(int id) {
  if (!links.ExactInstance(id)) return links.MeshItemOf(id).size;
  const ItemId item = ItemId::FromInt(id);
  if (const auto length = links.measurer->Length(item)) return GeometrySize{.length = *length};
  if (const auto area = links.measurer->Area(item)) return GeometrySize{.area = *area};
  return std::nullopt;
}

void VRNStepGeometryLinks::CleanMapping() { links = {}; }

}  // namespace pelorin

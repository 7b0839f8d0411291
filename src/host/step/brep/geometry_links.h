// Where the geometry of the part being written went, for the annotations that link to it. An id is
// that of an item of exact geometry (ItemId::ToInt), or a mesh's own when there is only a mesh.
#pragma once

#include <memory>
#include <optional>
#include <span>

namespace pelorin {

class SdaiAppInstance;
namespace brep {
class WrittenGeometry;
}

// In mm and mm².
struct GeometrySize {
  double length = 0;
  double area = 0;
};

// VRNStepTools offers these operations.
class VRNStepGeometryLinks {
 public:
  // Names ids that will be asked for; SetGeometry then keeps those alone. False when there are
  // none. Until it is called the table is complete: SetGeometry keeps every id.
  static bool InitMapping(std::span<const int> ids);
  // A complete table keeps every id, whatever InitMapping named.
  static void SetCompleteTable(bool complete);
  // For a face or an edge of a mesh. Exact geometry of the same id takes precedence.
  static void SetGeometry(int id, SdaiAppInstance* instance, std::optional<GeometrySize> size = {});
  // For the writer of exact geometry, whose own table serves at no cost.
  static void SetExactGeometry(std::shared_ptr<const brep::WrittenGeometry> geometry);

  // Null when nothing was written for the id.
  static SdaiAppInstance* GetSTEPGeoByQMKId(int id);
  // The length of an edge or a curve, or the area of a face or a surface; nothing for other ids.
  static std::optional<GeometrySize> GetQMKGeoByQMKId(int id);

  // Whether the id names construction geometry, which serves to annotate the part, or an item of
  // it; such geometry is the annotations' own and none of the part's.
  static bool GetIsGeometryFromAnnotationSetByQMKId(int id);

  // Must be called before the model goes.
  static void CleanMapping();
};

}  // namespace pelorin

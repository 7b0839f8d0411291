// What a document holds, with every placed occurrence counted.
#pragma once

#include <cstdint>

#include "host/document/document.h"

namespace pelorin {

// The counts stop at the largest uint64_t.
struct Counts {
  std::uint64_t solids = 0;
  std::uint64_t faces = 0;
  std::uint64_t triangles = 0;
  std::uint64_t annotations = 0;
  std::uint64_t saved_views = 0;
};

// Of the solids or, for a part that has only a mesh, of the mesh. A document that has neither
// answers for its surfaces. In mm.
struct MassProperties {
  double volume = 0;
  double area = 0;
  VRNMathPoint centroid;  // of the volume, or of the area when there is no volume
};

Counts CountContent(VRNDocument& document);
// Measures each part that has not been measured yet.
MassProperties MeasureContent(VRNDocument& document);

}  // namespace pelorin

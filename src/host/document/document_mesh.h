// One mesh that shows all a document holds, as a graphic file does.
#pragma once

#include <functional>
#include <string_view>

#include "host/document/document.h"
#include "host/document/mesh.h"

namespace pelorin {

// A node for each product and each placed instance, so that a product placed several times is
// meshed once. A part shows its own mesh or, when it has none, one that the kernel makes of its
// exact geometry; instances take their occurrences' placements, colours and visibility. Empty
// when nothing can be shown.
// `meshing` is told before each part that the kernel meshes: how many are done of how many, and
// the part number of the one at hand.
using MeshingProgress = std::function<void(int done, int total, std::string_view part)>;
MeshTree MeshOfDocument(VRNDocument& document, const MeshingProgress& meshing = {});

}  // namespace pelorin

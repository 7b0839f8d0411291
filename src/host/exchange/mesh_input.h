// Meshes as the exchange framework reads them.
#pragma once

#include <memory>

#include "host/document/exact_mesh.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/tessellation.h"

namespace pelorin {

struct MeshTree;

// Answers VRNIExchangeTessellatedRepresentation, with the Plus and escape interfaces. A node that
// shows a body is a group whose first child is that body; bodies that several nodes show are one
// node. Alpha is the transparency.
VRNIExchangeRepresentation_var MeshRepresentationOf(std::shared_ptr<const MeshTree> tree);

// An input document on a temporary "wvr" document that holds the part's mesh: its own, or one
// that the kernel makes of its exact geometry, with its hidden bodies as `hidden` says. Null when
// the part has neither, or when nothing is left of it. `left_out`, when given, tells whether a
// body of its exact geometry was left out for being hidden.
VRNIExchangeInputDocument_var GetExchangeTessDocuFromVRNPart(VRNDocument& document,
                                                             HiddenBodies hidden,
                                                             bool* left_out = nullptr);

}  // namespace pelorin

// Builds a part's annotations from what an input document hands out.
#pragma once

#include <memory>

#include "host/document/annotations.h"
#include "host/exchange/interfaces.h"

namespace pelorin {

struct ExactPart;
struct MeshTree;

// Links to geometry become ids of the part's items; one to geometry that the part lacks is
// dropped. Null when the input has no annotations.
std::shared_ptr<const AnnotationSet> PullAnnotations(VRNIExchangeInputDocument& input,
                                                     const ExactPart* part);
// The same for a part that is a mesh: links become ids of its faces, edges and lines.
std::shared_ptr<const AnnotationSet> PullAnnotations(VRNIExchangeInputDocument& input,
                                                     const MeshTree& mesh);

}  // namespace pelorin

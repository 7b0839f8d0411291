// Writes the tessellated representation of one part into an open model as AP242 tessellated
// items, with their styles and, when validating, their tessellated validation properties.
#pragma once

#include "host/exchange/tessellation.h"
#include "host/sdai/sdai.h"

namespace pelorin {

struct TessellationLinks {
  // The mesh was made of the exact geometry just written, whose ids it shares: each face names the
  // exact face that it shows.
  bool to_exact = false;
  // Annotations will link to the mesh's faces and edges, so VRNStepTools::SetGeometry learns of
  // them when annotations are exported.
  bool for_annotations = true;
};

// What a conversion wrote of the part's mesh.
struct TessellationWritten {
  bool any = false;              // a tessellated representation
  bool left_hidden_out = false;  // a hidden node, as only what is shown was asked for
};

struct QVEXTessToStepTess {
  // `context` is the part's geometric context, `shape_representation` its SHAPE_REPRESENTATION
  // and `shape` its PRODUCT_DEFINITION_SHAPE; `part` names it in messages. Nothing of one
  // conversion outlives it.
  static TessellationWritten Convert(
      const VRNIExchangeTessellatedRepresentation_var& representation, const VRNUnicodeString& part,
      const SdaiAppInstance* context, SdaiModel& model, const SdaiAppInstance* shape_representation,
      const SdaiAppInstance* shape, TessellationLinks links = {});
};

}  // namespace pelorin

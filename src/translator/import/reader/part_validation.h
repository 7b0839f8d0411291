// Compares the validation properties that a file states for a part with those of the part that
// the host built last. Each check goes to the report.
#pragma once

#include "host/exchange/journal.h"
#include "translator/import/reader/sdai_link.h"

namespace pelorin {

// For a file that was read as one part. The result includes the host's checks of single bodies.
ValidationStatus CheckGeometricProperties(VRNStepSdaiLink& link);
// The same where the part is a mesh that is exact geometry, as a faceted B-rep read as a mesh is.
ValidationStatus CheckGeometricPropertiesOfMesh(VRNStepSdaiLink& link);

// For the mesh of the product of that rank; with kNoRank, for that of the whole file.
void CheckTessellatedProperties(VRNStepSdaiLink& link, int rank);
// Says that what the file states of the exact geometry of that product, or of the whole file, was
// not checked, since its mesh holds faceted B-reps beside the file's own meshes.
void SayUncheckedPropertiesOfMixedMesh(VRNStepSdaiLink& link, int rank);

}  // namespace pelorin

#pragma once

#include "translator/export/structure/export_run.h"
#include "translator/export/structure/hidden_children.h"

namespace pelorin {

// Writes every product and occurrence below the root into the file, depth first, and enters them
// in the run's tables. A product that is used several times is written once. An interruption ends
// the walk between two children.
void WriteProductStructure(ExportRun& run, OutputModel& file, const VisibilityRecords& visibility,
                           VRNAsmStpProd& root);

}  // namespace pelorin

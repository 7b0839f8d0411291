#pragma once

#include "translator/export/structure/export_run.h"

namespace pelorin {

// From the tables that TranscriptAssembly has filled, writes a file for each assembly, in which
// each child refers to the file that holds it. `document` is the root's.
void TranscriptAssemblyNested(ExportRun& run, VRNDocument& document);

}  // namespace pelorin

#pragma once

#include "translator/export/structure/export_run.h"

namespace pelorin {

// Walks the assembly into one model, fills the run's tables and writes the files of the parts. The
// model becomes the main file; in the nested modes it is dropped, and the tables are the result.
void TranscriptAssembly(ExportRun& run, VRNProduct& root);

// Writes the geometry that the root of an assembly has of its own, if any, into the root's file.
void WriteShapeOfRoot(ExportRun& run, const OutputModel& file);

}  // namespace pelorin

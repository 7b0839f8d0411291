// Colours, layers and groups, and the looks of single occurrences.
#pragma once

#include "translator/export/structure/export_tables.h"

namespace pelorin {

// Between these two, the geometry that is written to the file brings its colours, layers and
// groups with it, as far as the options ask for them.
void OpenPresentationTables(const OutputModel& file);
void ClosePresentationTables(const OutputModel& file);

// For each occurrence that has a colour or is hidden, over-rides the look of its part's solids.
void GenerateInstanceStyling(const OutputModel& file, const std::deque<VRNAsmStpNode>& nodes);

}  // namespace pelorin

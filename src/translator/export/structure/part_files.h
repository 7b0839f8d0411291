// Files that hold one part each.
#pragma once

#include "translator/export/structure/export_run.h"

namespace pelorin {

// Writes the file of a part, as `product`, and gives the properties of its exact geometry when
// validating. `assembly_file` is the file of its assembly, when that is open and will be written,
// and `in_assembly` what stands for the part there.
VRNDXGvp TranscriptPart(SdaiRepo& repository, VRNDocument& document, VRNProduct& product,
                        std::string_view path, const OutputModel* assembly_file = nullptr,
                        const ProductInstances* in_assembly = nullptr);

// Writes the file of each part in the run's tables, until the user interrupts.
void WritePartFiles(ExportRun& run, const OutputModel* assembly_file);

}  // namespace pelorin

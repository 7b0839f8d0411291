// The validation properties of assemblies, by which a receiver checks that all is in its place.
#pragma once

#include "translator/export/structure/export_tables.h"

namespace pelorin {

// Writes, as the options choose, the assembly properties of every product, or the parts' geometric
// properties summed up through the structure.
void ComputeGvpAssembly(const OutputModel& file, ExportTables& tables);

// The number of a product's children, and the centroid of a notional point in each. A product
// without children has none.
void ComputeAssemblyProperties(const OutputModel& file, const VRNAsmStpProd& product);

}  // namespace pelorin

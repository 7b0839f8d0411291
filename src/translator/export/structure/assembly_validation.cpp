/*
 * Computes what a receiver can compare after import: either a child count with a centroid for each
 * assembly, or geometric properties summed from the parts upwards. ComputeGvpAssembly chooses one
 * of the two, never both. The sums are built in place in the export tables, so the parts' own
 * values must be there first.
 */
#include "translator/export/structure/assembly_validation.h"

#include "host/exchange/validation_report.h"
#include "host/step/properties/validation_writer.h"
#include "host/step/tools.h"
#include "host/step/units.h"

namespace pelorin {
namespace {

// Each coordinate of the notional point, in the unit of the file.
constexpr double kNotionalCoordinate = 10;

// One pass is enough, since a child's own occurrences come before those of the child.
void RollUp(std::deque<VRNAsmStpNode>& nodes) {
  // If A holds B and B holds part P, the row of P in B comes first and fills B, then the row of B
  // in A carries that total on. A child placed twice counts twice. Since this adds to the parents,
  // a second run would double the sums.
  for (VRNAsmStpNode& node : nodes) {
    node.gvp = node.child->gvp.Moved(node.occurrence->placement);
    node.parent->gvp += node.gvp;
  }
}

void WriteGeometricProperties(const OutputModel& file, ExportTables& tables) {
  SdaiModel& model = file.Model();
  const SdaiAppInstance* context = file.Root().context;
  for (const VRNAsmStpProd& product : tables.Products()) {
    VRNStepWriteServices::CreeGvp(model, context, product.instances.shape, product.gvp,
                                  product.name,
                                  product.IsAPart() ? GvpOwner::kPart : GvpOwner::kAssembly);
  }
  for (const VRNAsmStpNode& node : tables.Nodes()) {
    VRNStepWriteServices::CreeGvp(model, context, node.instances.shape, node.gvp,
                                  node.occurrence->name, GvpOwner::kOccurrence);
  }
}

}  // namespace

void ComputeGvpAssembly(const OutputModel& file, ExportTables& tables) {
  if (VRNStepOptions::AssemblyPropertiesRequested()) {
    for (const VRNAsmStpProd& product : tables.Products()) ComputeAssemblyProperties(file, product);
    return;
  }
  RollUp(tables.Nodes());
  for (const VRNAsmStpProd& product : tables.Products()) {
    // The values are reported even when the test below keeps them out of the file.
    PutMsgGeometricProperties(product.name, product.gvp);
  }
  if (VRNStepTools::IsGVPRequested() &&
      VRNStepTools::AreStepTessExported() != ShapeExport::kMeshOnly) {
    WriteGeometricProperties(file, tables);
  }
}

void ComputeAssemblyProperties(const OutputModel& file, const VRNAsmStpProd& product) {
  // The placements are in millimetres, so the point is converted: with metres in the file, 10
  // becomes 10000 mm.
  const VRNMathPoint point =
      VRNMathVector{1, 1, 1} * (kNotionalCoordinate * MillimetresPerOutputUnit());
  VRNDXGvp sum;
  int count = 0;
  for (const VRNAsmStpNode* node : product.children) {
    // A hidden child counts neither in the number nor in the centroid, so a product with only
    // hidden children gets no property.
    if (!node->is_visible) continue;
    sum += VRNDXGvp::Notional(node->occurrence->placement * point);
    ++count;
  }
  if (count == 0) return;
  VRNStepWriteServices::CreeAvp(file.Model(), file.Root().context, product.name,
                                product.instances.definition, product.instances.shape,
                                {count, sum.centroid});
}

}  // namespace pelorin

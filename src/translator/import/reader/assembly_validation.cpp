// Compares the validation properties that a file states for its assembly with what was built.
#include <algorithm>
#include <cmath>

#include "host/exchange/assembly_check.h"
#include "host/exchange/statistics.h"
#include "host/exchange/validation_report.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/tools.h"
#include "translator/import/reader/assembly_graph.h"
#include "translator/import/reader/sdai_link.h"

namespace pelorin {
namespace {

using Centroid = std::optional<VRNMathPoint> VRNDXGvp::*;

VRNMathTransformation PlacementOf(const VRNStpAsmNode& node) {
  return node.Placement.value_or(VRNMathTransformation());
}

ValidationStatus StatusOfBodies(const ProductTables& tables) {
  ValidationStatus status = ValidationStatus::kNone;
  for (const VRNStpAsmProd& product : tables.Products) status = status & product.GvpStatus;
  return status;
}

void ComposeAssemblies(ProductTables& tables) {
  const auto add = [&](VRNStpAsmNode& node) {
    const VRNDXGvp& child = tables.Products[node.Rang_fils].GvpComputed;
    if (!child.IsInitialized()) return;
    node.GvpComputed = child.Moved(PlacementOf(node));
    tables.Products[node.Rang_pere].GvpComputed += node.GvpComputed;
  };
  for (const int rank : WalkAssembly(tables).bottom_up) {
    const VRNStpAsmProd& assembly = tables.Products[rank];
    for (const int index : assembly.ChildNodes) add(tables.Nodes[index]);
    if (assembly.CarrierNode) add(tables.Nodes[*assembly.CarrierNode]);
  }
}

std::optional<Deviation> CompareDiagonals(const VRNMathBox& measured, const VRNMathBox& stated) {
  if (stated.IsEmpty() || measured.Diagonal() == 0) return std::nullopt;
  if (IsStatedNoPoint(stated.min) || IsStatedNoPoint(stated.max))
    return Deviation{.passed = false, .stated_fault = kStatedAmountNoNumber};
  const double amount = std::abs(stated.Diagonal() - measured.Diagonal());
  const double percent = amount * 100 / measured.Diagonal();
  return Deviation{amount, percent, percent <= TheValidationSettings().tolerances.box_percent};
}

ValidationStatus CheckProduct(const VRNStpAsmProd& product) {
  if (!product.GvpComputed.IsInitialized() || !product.GvpRead.IsInitialized()) {
    return ValidationStatus::kNone;
  }
  Comparison comparison = product.GvpComputed.Equivalent(product.GvpRead);
  PutMsgGeometricProperties(product.Name, product.GvpComputed, !product.IsAssembly());
  if (product.IsAssembly()) {
    PutMsgGeometricProperties(ValueOrigin::kStated, product.GvpRead);
  } else {
    PutMsgGeometricPropertiesPartWithBoundingBox(ValueOrigin::kStated, product.GvpRead);
    comparison.box = CompareDiagonals(product.GvpComputed.box, product.GvpRead.box);
  }
  PutMsgCheckProperties(product.Name, comparison);
  return comparison.Status();
}

// An occurrence states one point. What the file says of the child tells which centroid it is.
Centroid CentroidToCompare(const VRNDXGvp& child, const VRNDXGvp& measured) {
  if (child.volume > 0) return &VRNDXGvp::centroid;
  if ((child.shell_area > 0 || child.area > 0) && measured.shell_centroid) {
    return &VRNDXGvp::shell_centroid;
  }
  if (measured.centroid) return &VRNDXGvp::centroid;
  return measured.shell_centroid ? &VRNDXGvp::shell_centroid : &VRNDXGvp::wire_centroid;
}

ValidationStatus CheckOccurrence(const VRNStpAsmNode& node, const ProductTables& tables) {
  const Centroid kind =
      CentroidToCompare(tables.Products[node.Rang_fils].GvpRead, node.GvpComputed);
  const std::optional<VRNMathPoint>& measured = node.GvpComputed.*kind;
  const auto& stated = node.GvpRead.*kind ? node.GvpRead.*kind : node.GvpRead.centroid;
  if (!measured || !stated) return ValidationStatus::kNone;
  const Deviation deviation = node.GvpComputed.Equivalent(*measured, *stated);
  PutMsgCheckProperties(Concat(tables.Products[node.Rang_pere].Name, '.', node.NAME), deviation,
                        *measured, *stated);
  return deviation.passed ? ValidationStatus::kPassed : ValidationStatus::kFailed;
}

void UpdateStatistics(const VRNStpAsmProd* root) {
  VRNDXStats* statistics = VRNDXStats::VRNDXStatsCurrent();
  if (!root || !statistics) return;
  const VRNDXGvp& total = root->GvpComputed;
  statistics->SetRootProperties(total.volume.value_or(0), total.area.value_or(0),
                                total.length.value_or(0), total.centroid.value_or(VRNMathPoint()));
}

}  // namespace

void VRNStepSdaiLink::InitializeAvpProd() {
  if (!assembly_) return;
  for (VRNStpAsmProd& product : assembly_->Products) {
    for (const SdaiAppInstance* definition : product.Definitions()) {
      if (!product.AvpRead) product.AvpRead = VRNStepImpGVP::GetAVP(*GetSdaiModel(), definition);
    }
  }
}

void VRNStepSdaiLink::InitializeGvpProd() {
  if (!assembly_ || !VRNStepTools::IsImportGVP()) return;
  SdaiModel& model = *GetSdaiModel();
  for (VRNStpAsmProd& product : assembly_->Products) {
    for (const SdaiAppInstance* definition : product.Definitions()) {
      if (!product.GvpRead.IsInitialized())
        product.GvpRead = VRNStepImpGVP::GetGVP(model, definition);
    }
  }
  for (VRNStpAsmNode& node : assembly_->Nodes) {
    if (node.CDSR) node.GvpRead = VRNStepImpGVP::GetGVP(model, node.NAUO);
  }
}

ValidationStatus VRNStepSdaiLink::ComputeAndCheckAvp() {
  if (!assembly_) return ValidationStatus::kNone;
  ValidationStatus status = StatusOfBodies(*assembly_);
  for (const VRNStpAsmProd& product : assembly_->Products) {
    // The children of an external assembly are in its own file, and are checked there. A stated
    // count of none is a statement all the same, and compared.
    if (!product.AvpRead || product.IsExternal()) continue;
    std::vector<VRNMathTransformation> placements;
    placements.reserve(product.ChildNodes.size());
    for (const int index : product.ChildNodes) placements.push_back(PlacementOf(*GetNode(index)));
    status = status & CheckAssemblyProperties(product.Name, placements, *product.AvpRead);
  }
  return status;
}

ValidationStatus VRNStepSdaiLink::ComputeAndCheckGvpAssembly() {
  if (!assembly_) return ValidationStatus::kNone;
  if (VRNStepOptions::AssemblyPropertiesRequested()) return ComputeAndCheckAvp();
  ComposeAssemblies(*assembly_);
  ValidationStatus status = StatusOfBodies(*assembly_);
  for (const VRNStpAsmProd& product : assembly_->Products) status = status & CheckProduct(product);
  UpdateStatistics(GetProd(root_rank_));
  for (const VRNStpAsmNode& node : assembly_->Nodes) {
    status = status & CheckOccurrence(node, *assembly_);
  }
  return status;
}

}  // namespace pelorin

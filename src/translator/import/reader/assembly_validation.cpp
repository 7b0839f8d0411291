// Compares the validation properties that a file states for its assembly with what was built.
#include <algorithm>
#include <cmath>

#include "host/base/files.h"
#include "host/exchange/assembly_check.h"
#include "host/exchange/messages.h"
#include "host/exchange/statistics.h"
#include "host/exchange/validation_report.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/tools.h"
#include "translator/import/reader/assembly_graph.h"
#include "translator/import/reader/sdai_link.h"

namespace pelorin {
namespace {

using Centroid = std::optional<VRNMathPoint> VRNDXGvp::*;

// An occurrence without a placement counts as one with the default transformation, so it still
// takes part in sums and child counts.
VRNMathTransformation PlacementOf(const VRNStpAsmNode& node) {
  return node.Placement.value_or(VRNMathTransformation());
}

ValidationStatus StatusOfBodies(const ProductTables& tables) {
  ValidationStatus status = ValidationStatus::kNone;
  for (const VRNStpAsmProd& product : tables.Products) status = status & product.GvpStatus;
  return status;
}

// Sums the measured properties upwards. In the bottom-up order a child's total is complete before
// it is moved into the frame of a parent, and a child used twice adds its total twice. The sums
// are added to what GvpComputed already holds, so a second run on the same tables would count the
// children again.
void ComposeAssemblies(ProductTables& tables) {
  const auto add = [&](VRNStpAsmNode& node) {
    const VRNDXGvp& child = tables.Products[node.Rang_fils].GvpComputed;
    // A child that was not measured adds nothing, and its node stays uninitialized, which later
    // keeps CheckOccurrence from comparing it.
    if (!child.IsInitialized()) return;
    node.GvpComputed = child.Moved(PlacementOf(node));
    tables.Products[node.Rang_pere].GvpComputed += node.GvpComputed;
  };
  for (const int rank : WalkAssembly(tables).bottom_up) {
    const VRNStpAsmProd& assembly = tables.Products[rank];
    for (const int index : assembly.ChildNodes) add(tables.Nodes[index]);
    // The carrier node is held apart from ChildNodes, so the loop above does not add it.
    if (assembly.CarrierNode) add(tables.Nodes[*assembly.CarrierNode]);
  }
}

// Compares the lengths of the diagonals, not where the boxes lie. Measured 200 against stated 201
// gives an amount of 1 and 0.5 percent, which passes when box_percent is 0.5 or more. No result
// means not compared, as for a measured diagonal of 0, by which the percentage would be divided.
std::optional<Deviation> CompareDiagonals(const VRNMathBox& measured, const VRNMathBox& stated) {
  if (stated.IsEmpty() || measured.Diagonal() == 0) return std::nullopt;
  // A corner that is no point is a fault in what the file states, so it fails the check instead of
  // skipping it.
  if (IsStatedNoPoint(stated.min) || IsStatedNoPoint(stated.max))
    return Deviation{.passed = false, .stated_fault = kStatedAmountNoNumber};
  const double amount = std::abs(stated.Diagonal() - measured.Diagonal());
  const double percent = amount * 100 / measured.Diagonal();
  return Deviation{amount, percent, percent <= TheValidationSettings().tolerances.box_percent};
}

// Gives kNone, without any message, unless the product was both measured and stated.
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
    // Set before the message and the status are made, so that the box counts in both. Assemblies
    // are compared without it.
    comparison.box = CompareDiagonals(product.GvpComputed.box, product.GvpRead.box);
  }
  PutMsgCheckProperties(product.Name, comparison);
  return comparison.Status();
}

// An occurrence states one point. What the file says of the child tells which centroid it is.
Centroid CentroidToCompare(const VRNDXGvp& child, const VRNDXGvp& measured) {
  // An empty optional compares as less than 0, so a volume that is not stated falls through to the
  // areas, just as a stated 0 does.
  if (child.volume > 0) return &VRNDXGvp::centroid;
  if ((child.shell_area > 0 || child.area > 0) && measured.shell_centroid) {
    return &VRNDXGvp::shell_centroid;
  }
  if (measured.centroid) return &VRNDXGvp::centroid;
  return measured.shell_centroid ? &VRNDXGvp::shell_centroid : &VRNDXGvp::wire_centroid;
}

// Relies on ComposeAssemblies, which has put the measured properties of the node into the frame of
// the parent.
ValidationStatus CheckOccurrence(const VRNStpAsmNode& node, const ProductTables& tables) {
  const Centroid kind =
      CentroidToCompare(tables.Products[node.Rang_fils].GvpRead, node.GvpComputed);
  const std::optional<VRNMathPoint>& measured = node.GvpComputed.*kind;
  // A point that the file gives as the plain centroid is still used when the child calls for the
  // shell or wire centroid.
  const auto& stated = node.GvpRead.*kind ? node.GvpRead.*kind : node.GvpRead.centroid;
  if (!measured || !stated) return ValidationStatus::kNone;
  const Deviation deviation = node.GvpComputed.Equivalent(*measured, *stated);
  PutMsgCheckProperties(Concat(tables.Products[node.Rang_pere].Name, '.', node.NAME), deviation,
                        *measured, *stated);
  return deviation.passed ? ValidationStatus::kPassed : ValidationStatus::kFailed;
}

// Values that were not measured are passed on as 0, and an unmeasured centroid as the default
// point. Without a root or current statistics nothing happens.
void UpdateStatistics(const VRNStpAsmProd* root) {
  VRNDXStats* statistics = VRNDXStats::VRNDXStatsCurrent();
  if (!root || !statistics) return;
  const VRNDXGvp& total = root->GvpComputed;
  statistics->SetRootProperties(total.volume.value_or(0), total.area.value_or(0),
                                total.length.value_or(0), total.centroid.value_or(VRNMathPoint()));
}

// Zero takes the plural: 1 gives "1 product", 0 and 3 give "0 products" and "3 products".
VRNUnicodeString Counted(std::ptrdiff_t count, std::string_view one, std::string_view many) {
  return Concat(count, ' ', count == 1 ? one : many);
}

// Of how many products and occurrences the file states geometric properties; the message of the
// key says why none of them was checked. Its parameters are the file, that count, then the others.
void SayUncheckedGeometricProperties(const ProductTables& tables,
                                     std::vector<VRNUnicodeString> parameters,
                                     std::string_view key) {
  const auto stated = [](const auto& record) { return record.GvpRead.IsInitialized(); };
  const std::ptrdiff_t products = std::ranges::count_if(tables.Products, stated);
  const std::ptrdiff_t occurrences = std::ranges::count_if(tables.Nodes, stated);
  if (products == 0 && occurrences == 0) return;
  VRNUnicodeString subjects;
  if (products > 0) subjects = Counted(products, "product", "products");
  if (products > 0 && occurrences > 0) subjects += " and ";
  if (occurrences > 0) subjects += Counted(occurrences, "occurrence", "occurrences");
  // The count goes in second place, so file, kinds, assemblies becomes file, count, kinds,
  // assemblies. The caller must pass at least the file, or the position would lie beyond the end.
  parameters.insert(parameters.begin() + 1, subjects);
  PutMsgPars(parameters, key);
}

// What the file states of the assemblies that ComputeAndCheckAvp compares: the kinds, such as
// "the number of children", and of how many, such as "2 assemblies"; both empty for none.
struct StatedAssemblyProperties {
  VRNUnicodeString kinds;
  VRNUnicodeString assemblies;
};

StatedAssemblyProperties DescribeAssemblyProperties(const ProductTables& tables) {
  std::ptrdiff_t assemblies = 0;
  bool children = false, centroid = false;
  for (const VRNStpAsmProd& product : tables.Products) {
    // This must stay the same condition as in ComputeAndCheckAvp, or the message would count other
    // assemblies than those compared.
    if (!product.AvpRead || product.IsExternal()) continue;
    ++assemblies;
    children = children || product.AvpRead->children;
    centroid = centroid || product.AvpRead->centroid;
  }
  if (assemblies == 0) return {};
  VRNUnicodeString kinds = children ? "the number of children" : "";
  if (children && centroid) kinds += " and ";
  if (centroid) kinds += "a notional centroid";
  return {kinds, Counted(assemblies, "assembly", "assemblies")};
}

// Says, with --assembly-properties true, what was checked in place of the geometric properties.
void SayUncheckedGeometricPropertiesInPlaceOfAssemblies(const ProductTables& tables,
                                                        const VRNUnicodeString& file) {
  const StatedAssemblyProperties stated = DescribeAssemblyProperties(tables);
  if (stated.assemblies.empty()) {
    SayUncheckedGeometricProperties(tables, {file}, "VRNStepMsg.Imp.GVPNotCheckedNoAVP");
  } else {
    SayUncheckedGeometricProperties(tables, {file, stated.kinds, stated.assemblies},
                                    "VRNStepMsg.Imp.GVPNotChecked");
  }
}

void SayUncheckedAssemblyProperties(const ProductTables& tables, const VRNUnicodeString& file) {
  const StatedAssemblyProperties stated = DescribeAssemblyProperties(tables);
  if (stated.assemblies.empty()) return;
  PutMsgPars({file, stated.kinds, stated.assemblies}, "VRNStepMsg.Imp.AVPNotChecked");
}

}  // namespace

void VRNStepSdaiLink::InitializeAvpProd() {
  if (!assembly_) return;
  for (VRNStpAsmProd& product : assembly_->Products) {
    for (const SdaiAppInstance* definition : product.Definitions()) {
      // The first definition that yields properties wins, and the later ones of the product are
      // not asked.
      if (!product.AvpRead) product.AvpRead = VRNStepImpGVP::GetAVP(*GetSdaiModel(), definition);
    }
  }
}

void VRNStepSdaiLink::InitializeGvpProd() {
  // Unlike the assembly properties, these depend on an import setting; with it off, GvpRead is
  // left as it was and the later checks find nothing stated.
  if (!assembly_ || !VRNStepTools::IsImportGVP()) return;
  SdaiModel& model = *GetSdaiModel();
  for (VRNStpAsmProd& product : assembly_->Products) {
    for (const SdaiAppInstance* definition : product.Definitions()) {
      if (!product.GvpRead.IsInitialized())
        product.GvpRead = VRNStepImpGVP::GetGVP(model, definition);
    }
  }
  for (VRNStpAsmNode& node : assembly_->Nodes) {
    // The properties are looked up through the usage, for nodes with a context-dependent shape
    // representation. The nodes that AddCommonRoot makes are given neither.
    if (node.CDSR) node.GvpRead = VRNStepImpGVP::GetGVP(model, node.NAUO);
  }
}

ValidationStatus VRNStepSdaiLink::ComputeAndCheckAvp() {
  if (!assembly_) return ValidationStatus::kNone;
  // The result starts from the statuses of the bodies, so that it covers the parts as well as the
  // assemblies compared below.
  ValidationStatus status = StatusOfBodies(*assembly_);
  for (const VRNStpAsmProd& product : assembly_->Products) {
    // The children of an external assembly are in its own file, and are checked there. A stated
    // count of none is a statement all the same, and compared.
    if (!product.AvpRead || product.IsExternal()) continue;
    // Direct children alone are listed, one entry for each occurrence, so the length of the list
    // is the number of children to compare. It may be empty.
    std::vector<VRNMathTransformation> placements;
    placements.reserve(product.ChildNodes.size());
    for (const int index : product.ChildNodes) placements.push_back(PlacementOf(*GetNode(index)));
    status = status & CheckAssemblyProperties(product.Name, placements, *product.AvpRead);
  }
  return status;
}

ValidationStatus VRNStepSdaiLink::ComputeAndCheckGvpAssembly() {
  if (!assembly_) return ValidationStatus::kNone;
  // The request replaces the geometric check: nothing is composed, no product or occurrence is
  // compared by geometry and the statistics are not updated. The user is told what was left out.
  if (VRNStepOptions::AssemblyPropertiesRequested()) {
    const ValidationStatus status = ComputeAndCheckAvp();
    SayUncheckedGeometricPropertiesInPlaceOfAssemblies(*assembly_, VRNSplitPath(path_).FileName());
    return status;
  }
  // This has to come first, and once, since the product checks, the statistics and the occurrence
  // checks below read the sums that it leaves in the tables.
  ComposeAssemblies(*assembly_);
  ValidationStatus status = StatusOfBodies(*assembly_);
  for (const VRNStpAsmProd& product : assembly_->Products) status = status & CheckProduct(product);
  UpdateStatistics(GetProd(root_rank_));
  for (const VRNStpAsmNode& node : assembly_->Nodes) {
    status = status & CheckOccurrence(node, *assembly_);
  }
  SayUncheckedAssemblyProperties(*assembly_, VRNSplitPath(path_).FileName());
  return status;
}

// For a file whose totals are not computed because some products lie in other files. It gives
// messages alone and changes no status.
void VRNStepSdaiLink::SayUncheckedProperties() const {
  if (!assembly_) return;
  const VRNUnicodeString file = VRNSplitPath(path_).FileName();
  SayUncheckedGeometricProperties(*assembly_, {file}, "VRNStepMsg.Imp.GVPNotCheckedInReference");
  SayUncheckedAssemblyProperties(*assembly_, file);
}

}  // namespace pelorin

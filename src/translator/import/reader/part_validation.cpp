/*
 * Properties measured by the host on the part it built last are set against those the STEP model
 * states, and both go to the report. The two checks of exact geometry differ just in where the
 * measured values come from and in the host status they pass on; both run through CheckAgainst.
 * The tessellated check and the mixed-mesh notice work on one product rank, or on the whole file
 * when the rank has no product. A check has to run before the host builds another part, since it
 * reads the last results.
 */
#include "translator/import/reader/part_validation.h"

#include <algorithm>

#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/exchange/validation_report.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

constexpr std::string_view kSeparator = "\n======================================================";

// Falls back to "Part" when the part number is blank and also when the link has no product or
// several, as GetPartAttributes answers for exactly one.
VRNUnicodeString NameOfPart(VRNStepSdaiLink& link) {
  const std::optional<ProductProperties> attributes = link.GetPartAttributes();
  return attributes && !Trim(attributes->part_number).empty() ? attributes->part_number : "Part";
}

// Writers bound curved faces differently, so corners this close always pass.
constexpr double kCornerAllowance = 0.35;

std::optional<Deviation> CompareCorners(const VRNMathBox& measured, const VRNMathBox& stated) {
  // Without a usable box there is no verdict on it, and a zero diagonal would make the division
  // below meaningless.
  if (measured.IsEmpty() || stated.Diagonal() == 0) return std::nullopt;
  const double distance =
      std::max(Distance(measured.min, stated.min), Distance(measured.max, stated.max));
  const double percent = distance / stated.Diagonal() * 100;
  const bool passed =
      distance <= kCornerAllowance || percent <= TheValidationSettings().tolerances.box_percent;
  return Deviation{distance, percent, passed};
}

// In a file of several products that was read as one part, each product states its own share.
VRNDXGvp SumOfProducts(VRNStepSdaiLink& link) {
  VRNDXGvp sum;
  // The loop counts each product once and ignores placements, so its total would not describe a
  // file with occurrences.
  if (link.GetNodeSize() > 0) return sum;
  for (int rank = 0; rank < link.GetProdSize(); ++rank) {
    const SdaiAppInstance* definition = link.GetProd(rank)->PD;
    const VRNDXGvp share =
        definition ? VRNStepImpGVP::GetGVP(*link.GetSdaiModel(), definition) : VRNDXGvp();
    // One product without stated geometry voids the total, since a partial sum would be compared
    // with the whole part.
    if (!share.HasGeometry()) return {};
    sum += share;
  }
  return sum;
}

// The first definition with initialized values wins; values of several definitions are not added
// up.
VRNDXTvp InitializeTVPPart(SdaiModel& model, const VRNStpAsmProd& product) {
  for (const SdaiAppInstance* definition : product.Definitions()) {
    const VRNDXTvp stated = VRNStepImpGVP::GetTVP(model, definition);
    if (stated.IsInitialized()) return stated;
  }
  return {};
}

ValidationStatus CheckAgainst(VRNStepSdaiLink& link, const VRNDXGvp& measured,
                              ValidationStatus own_checks) {
  PutCharMsg(kSeparator);
  // The host's own checks are dropped here too: with the import of properties off or nothing
  // measured, the answer is kNone whatever own_checks holds.
  if (!VRNStepTools::IsImportGVP() || !measured.HasGeometry()) return ValidationStatus::kNone;
  PutCharMsg(VRNMsgCatalog::BuildMessage("VRNStepMsg.Exp.GVPofPart").text);
  PutMsgGeometricPropertiesPartWithBoundingBox(ValueOrigin::kMeasured, measured);

  const VRNDXGvp stated = link.GetProdSize() > 1
                              ? SumOfProducts(link)
                              : VRNStepImpGVP::GetGVP(*link.GetSdaiModel(), nullptr);
  // A file that states nothing leaves the host's checks as the whole result.
  if (!stated.IsInitialized()) return own_checks;
  PutMsgGeometricPropertiesPartWithBoundingBox(ValueOrigin::kStated, stated);
  Comparison comparison = measured.Equivalent(stated);
  comparison.box = CompareCorners(measured.box, stated.box);
  PutMsgCheckProperties(NameOfPart(link), comparison);
  return comparison.Status() & own_checks;
}

}  // namespace

ValidationStatus CheckGeometricProperties(VRNStepSdaiLink& link) {
  return CheckAgainst(link, VRNDXGvp::GetLastGeometricProperties(),
                      VRNDXGvp::LastPropertiesStatus());
}

// There is no host status to pass on for a mesh, so a file that states nothing gives kNone.
ValidationStatus CheckGeometricPropertiesOfMesh(VRNStepSdaiLink& link) {
  return CheckAgainst(link, VRNDXGvp::GetLastMeshProperties(), ValidationStatus::kNone);
}

void CheckTessellatedProperties(VRNStepSdaiLink& link, int rank) {
  const VRNDXTvp& measured = VRNDXTvp::GetLastTessellatedProperties();
  if (!VRNStepTools::IsImportGVP() || !StaticReport()) return;
  SdaiModel& model = *link.GetSdaiModel();
  const VRNStpAsmProd* product = link.GetProd(rank);
  const VRNDXTvp stated =
      product ? InitializeTVPPart(model, *product) : VRNStepImpGVP::GetTVP(model, nullptr);
  // A mesh that was lost whole is compared too, where the file states what it holds.
  if (!measured.HasGeometry() && !stated.IsInitialized()) return;
  PutCharMsg(kSeparator);
  PutCharMsg(product ? product->Name
                     : VRNMsgCatalog::BuildMessage("VRNStepMsg.Exp.TVPofPart").text);
  PutMsgTessellatedPropertiesWithBBox(ValueOrigin::kMeasured, measured);
  PutMsgTessellatedPropertiesWithBBox(ValueOrigin::kStated, stated);
  measured.Compare(stated, product ? product->Name : NameOfPart(link));
}

// One definition with stated properties is enough for the message; a file that states none gets no
// message.
void SayUncheckedPropertiesOfMixedMesh(VRNStepSdaiLink& link, int rank) {
  if (!VRNStepTools::IsImportGVP()) return;
  SdaiModel& model = *link.GetSdaiModel();
  const VRNStpAsmProd* product = link.GetProd(rank);
  bool stated = false;
  if (product) {
    for (const SdaiAppInstance* definition : product->Definitions()) {
      stated = stated || VRNStepImpGVP::GetGVP(model, definition).IsInitialized();
    }
  } else {
    stated = VRNStepImpGVP::GetGVP(model, nullptr).IsInitialized();
  }
  if (!stated) return;
  PutMsgPars({VRNSplitPath(link.Path()).FileName(), product ? product->Name : NameOfPart(link)},
             "VRNStepMsg.Imp.GVPNotCheckedBesideMeshes");
}

}  // namespace pelorin

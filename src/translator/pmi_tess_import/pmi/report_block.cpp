/*
 * Writes one annotation to the exchange report as a QAN text block and passes the same measures to
 * the current statistics. ReadAnnotation calls WriteQANinReport once the record is classified,
 * described and measured, so the lengths, areas and centres are taken as they stand. Without a
 * report, or with the option off, neither the block nor the statistics get anything.
 */
#include <cmath>

#include "host/exchange/report.h"
#include "host/exchange/statistics.h"
#include "host/step/options.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

// Only a value out of range gives a number that is not finite.
VRNUnicodeString Number(double value) {
  return std::isfinite(value) ? FormatGeneral(value) : VRNUnicodeString("out of range");
}

VRNUnicodeString Centre(std::string_view tag, std::string_view closing, const VRNMathPoint& c) {
  return Concat("          <", tag, "><X>", Number(c.x), "</X><Y>", Number(c.y), "</Y><Z>",
                Number(c.z), "</Z></", closing, ">\n");
}

}  // namespace

void VRNStepSdaiQAN::WriteQANinReport(const VRNStpQAN& record) const {
  VRNReport* report = StaticReport();
  if (!report || !VRNStepOptions::InForce().annotation_report) return;
  const bool is_tessellated = record.IsTessellated == 1;
  // Polylines and arcs of circle share one count: 2 polylines and 1 arc give a POL of 3. The LN
  // line is left open here, because each branch below ends it in its own way.
  VRNUnicodeString block =
      Concat("    <QAN>\n          <TSTEP>", record.ItemName, "</TSTEP> <ID>", record.Name,
             "</ID>\n          <POL>", record.NbPolylines() + record.NbArcOfCircles(),
             "</POL> <LN>", Number(record.ComputedCurveLength), "</LN>");
  if (is_tessellated) {
    block += Concat(" <AR>", Number(record.ComputedSurfaceArea), "</AR>\n          <NBS>",
                    record.ComputedNbSegments, "</NBS> <NBF>", record.ComputedNbFacets,
                    "</NBF>\n          <GEO>", record.NbLinkedEntities(), "</GEO>\n");
  } else {
    block += Concat(" <GEO>", record.NbLinkedEntities(), "</GEO>\n");
  }
  block += Centre("CNT", "CNT", record.ComputedCurveCentre);
  // The closing tag of the surface centre is that of the curve centre, as readers expect.
  if (is_tessellated) block += Centre("CNTF", "CNT", record.ComputedSurfaceCentre);
  block += "    </QAN>";
  report->PutCharMsg(block);
  if (VRNDXStats* statistics = VRNDXStats::VRNDXStatsCurrent()) {
    // Both strings are only there to be filled by ComputeAnnoType; the statistics take its return
    // value.
    VRNUnicodeString type;
    VRNUnicodeString subtype;
    statistics->ComposeGlobalGVPforQAN(record.ComputedCurveLength, record.ComputedCurveCentre,
                                       record.NbLinkedEntities(),
                                       ComputeAnnoType(record.ItemName, type, subtype));
  }
}

}  // namespace pelorin

/*
 * Runs the export of a part's graphic annotations and keeps what later steps ask for.
 * InitializeMapping gathers the ids of linked geometry before the shape is written; Convert then
 * builds one Conversion, takes it through the stages in WriteAll and copies the results into
 * `last`. The getters read `last` alone, so they describe the latest call of Convert until the
 * next one or Forget clears it. That object is shared by all callers.
 */
#include "translator/export/pmi/pmi_exporter.h"

#include <algorithm>

#include "host/base/environment.h"
#include "host/base/interruption.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin {
namespace {

using pmi::AnnotationRow;
using pmi::Conversion;

// Read once, when the module is loaded; setting the variable keeps a table that nothing was named
// for empty.
const bool kCompleteTableWhenNoneIsNamed =
    !IsEnvSet("VRNDXSTEPQAN_AlwaysCreateMappingTable_OnlyDebug");

// What the last conversion leaves for the steps that follow it.
struct LastConversion {
  // The instances belong to the model that was written to, so these pointers are of use only as
  // long as that model exists.
  SdaiAppInstance* main_model = nullptr;
  int annotations = 0;
  std::vector<AnnotationRow> rows;  // only while semantic PMI is exported too
  SdaiAppInstance* default_view = nullptr;
};

LastConversion last;

// Which annotations a plane places; only those are written, for a reader finds no other.
std::vector<bool> PlacedAnnotations(const AnnotationSet& set) {
  std::vector<bool> placed(set.annotations.size());
  for (const AnnotationView& view : set.views) {
    for (const std::uint32_t rank : view.annotations) {
      // A plane may name a rank that the set does not have; it is ignored, which keeps the index
      // in range. A rank named by several planes is simply marked again.
      if (rank < placed.size()) placed[rank] = true;
    }
  }
  return placed;
}

void ReportCounters(const Conversion& conversion) {
  const auto put = [](std::string_view element, ElementStatus status, int count) {
    // Zero counts are left out, so the report has no line for a kind of element that did not
    // occur.
    if (count != 0) PutReport(element, status, count);
  };
  put("View", ElementStatus::kTransferred, conversion.views);
  put("View", ElementStatus::kEmpty, conversion.empty_views);
  put("Annotation", ElementStatus::kTransferred, static_cast<int>(conversion.rows.size()));
  put("Capture", ElementStatus::kTransferred, conversion.captures);
  put("Annotation", ElementStatus::kEmpty, conversion.not_written);
}

// The order is binding: saved views, the default view and the count of hidden annotations all read
// the rows that the first loop leaves, so the annotations have to be written before them.
void WriteAll(Conversion& conversion) {
  const AnnotationSet& set = conversion.set;
  const std::vector<bool> placed = PlacedAnnotations(set);
  for (std::uint32_t rank = 0; rank < set.annotations.size(); ++rank) {
    StopIfInterruptionAsked();
    if (placed[rank]) {
      pmi::WriteAnnotation(conversion, rank);
      continue;
    }
    PutReport("Annotation", ElementStatus::kDefective);
    // Ranks count from 0 but the message counts from 1, so rank 0 is reported as annotation 1.
    PutMsgPars({conversion.part_name, Concat(rank + 1)}, "VRNStepMsg.Exp.QAN_NoView");
  }
  if (!pmi::WritesGeometry() && !conversion.rows.empty()) {
    PutMsgPars({conversion.part_name}, "VRNStepMsg.Exp.QAN_WithoutGeometry");
  }
  for (const AnnotationView& view : set.views) {
    StopIfInterruptionAsked();
    pmi::WriteView(conversion, view);
  }
  for (const SavedView& view : set.saved_views) {
    StopIfInterruptionAsked();
    pmi::WriteCapture(conversion, view);
  }
  if (conversion.form.callouts) pmi::WriteDatumRelationships(conversion);
  if (VRNStepTools::IsAP242Ed2Requested()) {
    pmi::WriteDefaultCapture(conversion);
    // The default view has just recorded which annotations are visible, so the message about
    // hidden ones below does not apply.
    return;
  }
  // Only the default view says which annotations are hidden; without it a reader shows them all.
  const auto hidden = std::ranges::count_if(
      conversion.rows, [](const AnnotationRow& row) { return !row.node->visible; });
  if (hidden > 0) {
    PutMsgPars({conversion.part_name, Concat(hidden)}, "VRNStepMsg.Exp.QAN_HiddenShown");
  }
}

}  // namespace

bool VRNQANtoStep::SchemaHoldsAnnotations() {
  return VRNStepTools::IsAP203Ed2Requested() || VRNStepTools::IsAP214Ed3Requested() ||
         VRNStepTools::IsAP242Requested();
}

int VRNQANtoStep::Convert(const AnnotationSet* annotations, const PmiTarget& target) {
  // Cleared before any early return, so that a part without annotations does not leave the results
  // of the part before it.
  last = {};
  if (!SchemaHoldsAnnotations() || !annotations) return 0;
  const AnnotationSet& set = *annotations;
  if (set.annotations.empty() && set.views.empty() && set.saved_views.empty()) return 0;

  // Constructing the conversion already adds a draughting model to the target, which is why the
  // empty cases return first.
  Conversion conversion(set, target);
  const bool blocks = pmi::WritesReportBlocks();
  if (blocks) PutCharMsg("<E_QAN>");
  WriteAll(conversion);
  if (blocks) PutCharMsg("</E_QAN>\n");
  // The rows must still be in place here and in ReportCounters, since both take the number of
  // annotations from them.
  if (!conversion.rows.empty()) pmi::WriteConversionProperty(conversion);
  ReportCounters(conversion);

  last.main_model = conversion.main_model;
  last.default_view = conversion.default_view;
  // The count is taken before the rows are moved out below; after the move their size could no
  // longer be relied on.
  last.annotations = static_cast<int>(conversion.rows.size());
  if (VRNStepTools::AreAnnotationsExported() == AnnotationLevel::kBoth) {
    last.rows = std::move(conversion.rows);
  }
  return 1;
}

// Gathers the ids of both annotations and saved views into one list, duplicates included. A saved
// view without a geometry subset adds nothing.
bool VRNQANtoStep::InitializeMapping(const AnnotationSet* annotations) {
  if (!SchemaHoldsAnnotations() || !annotations) return false;
  std::vector<int> ids;
  for (const Annotation& annotation : annotations->annotations) {
    ids.insert(ids.end(), annotation.links.begin(), annotation.links.end());
  }
  for (const SavedView& view : annotations->saved_views) {
    if (view.geometry) ids.insert(ids.end(), view.geometry->begin(), view.geometry->end());
  }
  const bool named = VRNStepTools::InitMapping(ids);
  // When nothing was named, the complete table is asked for instead, unless the environment
  // variable was set at load time. The result is still false then.
  if (!named && kCompleteTableWhenNoneIsNamed) VRNStepTools::SetCompleteTable(true);
  return named;
}

// Gives null and 0 when the last conversion wrote nothing or was forgotten.
int VRNQANtoStep::GetNumberOfAnno(SdaiAppInstance*& draughting_model) {
  draughting_model = last.main_model;
  return last.annotations;
}

bool VRNQANtoStep::GetListOfAnno(int index, SdaiAppInstance*& callout, const Annotation*& node) {
  // The bound is the rows that were kept, not the count from GetNumberOfAnno: after a conversion
  // that wrote 5 annotations at a level other than kBoth, that count is 5 and yet index 0 returns
  // false.
  if (index < 0 || static_cast<size_t>(index) >= last.rows.size()) return false;
  // The callout is null for a row written in a schema other than AP242, although the call
  // succeeds.
  callout = last.rows[index].callout;
  node = last.rows[index].node;
  return true;
}

void VRNQANtoStep::Forget() { last = {}; }

int VRNQANtoStep::ComputeAnnoType(const AnnotationType& type, VRNUnicodeString& name) {
  return pmi::ComputeAnnoType(type, name);
}

SdaiAppInstance* VRNQANtoStep::GetDraughtingModelForDefaultSavedView() { return last.default_view; }

}  // namespace pelorin

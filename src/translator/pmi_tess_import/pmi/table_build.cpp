#include <algorithm>

#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/options.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

constexpr std::string_view kDatumSimple = "QVEX_QAN_SUBTYPE_DatumSimple";
constexpr std::string_view kDatumTarget = "QVEX_QAN_SUBTYPE_DatumTarget";
constexpr std::string_view kNonSemantic = "QVEX_QAN_NonSemantic";

bool IsReportRequested() { return StaticReport() && VRNStepOptions::InForce().annotation_report; }

bool IsPlaceholder(const SdaiAppInstance* occurrence) {
  return IsKindOf(occurrence, "ANNOTATION_PLACEHOLDER_OCCURRENCE");
}

// A plane that holds only placeholders for annotations still to be placed.
bool IsAnnotationPlaneOfPlaceHolder(const SdaiAppInstance& plane) {
  const SdaiInstanceRange elements = plane.GetAttr("ELEMENTS").Instances();
  return !elements.empty() && std::ranges::all_of(elements, IsPlaceholder);
}

bool IsDraughtingCalloutOfPlaceHolder(const SdaiAppInstance& callout) {
  return IsPlaceholder(&callout) ||
         std::ranges::any_of(callout.GetAttr("CONTENTS").Instances(), IsPlaceholder);
}

bool IsInContext(const SdaiAppInstance& representation, const SdaiAppInstance* context) {
  return !context || representation.GetAttr("CONTEXT_OF_ITEMS").AsInstance() == context;
}

// The unnamed draughting models of the context: named ones are saved views.
std::vector<const SdaiAppInstance*> AnnotationModels(const SdaiModel& model,
                                                     const SdaiAppInstance* context) {
  std::vector<const SdaiAppInstance*> models;
  for (const SdaiAppInstance* drawing : model.GetEntityExtent("DRAUGHTING_MODEL")) {
    if (drawing->GetAttr("NAME").AsString().value_or("").empty() && IsInContext(*drawing, context))
      models.push_back(drawing);
  }
  return models;
}

// The presentation item's name that decides where a datum goes.
VRNUnicodeString OrderingName(const SdaiAppInstance* entry) {
  if (entry->IsKindOf("DRAUGHTING_CALLOUT")) {
    const SdaiAppInstance* first = entry->GetAttr("CONTENTS")[0].AsInstance();
    return Attr(first, "ITEM").GetAttr("NAME").Text();
  }
  return entry->GetAttr("ITEM").GetAttr("NAME").Text();
}

bool IsPresentationSet(const SdaiAppInstance* item) {
  return IsKindOf(item, "GEOMETRIC_CURVE_SET") || IsKindOf(item, "TESSELLATED_GEOMETRIC_SET");
}

// ELEMENTS, or CHILDREN; nothing when it has neither.
std::optional<SdaiAggrInstance> ElementsOf(const SdaiAppInstance* set) {
  for (const SdaiString attribute : {"ELEMENTS", "CHILDREN"}) {
    if (const SdaiPrimitiveH value = Attr(set, attribute); value.IsAggregate())
      return value.AsAggregate();
  }
  return std::nullopt;
}

void Append(const SdaiAggrInstance& members, std::vector<const SdaiAppInstance*>& list) {
  for (const SdaiAppInstance* member : members.Instances()) list.push_back(member);
}

}  // namespace

VRNStpQAN* VRNStepSdaiQAN::GetAnno(int rank) {
  return rank >= 0 && rank < NbRecords() ? &TableAnno[rank] : nullptr;
}

const VRNStpQAN* VRNStepSdaiQAN::RecordOf(const SdaiAppInstance* instance) const {
  const int rank = RankOf(instance);
  return rank > 0 ? &TableAnno[rank] : nullptr;
}

int VRNStepSdaiQAN::RankOf(const SdaiAppInstance* instance) const {
  const auto found = rank_of_instance_.find(instance);
  return found == rank_of_instance_.end() ? 0 : found->second;
}

int VRNStepSdaiQAN::CreateTableAnno(SdaiModel* model, const SdaiAppInstance* context) {
  model_ = model;
  context_ = context;
  TableAnno.clear();
  ViewSolidIds.clear();
  rank_of_instance_.clear();
  maps_ = nullptr;
  nb_annotations_ = nb_annotation_planes_ = 0;
  if (!model) return 0;
  // Each part of an assembly file asks; most files have no annotation to find.
  if (!model->GetEntityDefinition("ANNOTATION_OCCURRENCE") ||
      !model->GetEntityDefinition("DRAUGHTING_MODEL") ||
      model->GetEntityExtent("ANNOTATION_OCCURRENCE").empty()) {
    return 0;
  }
  InitTabColorForPOLYLINE();
  // The part's own units, else those of the first draughting model that states a context.
  units_ = {};
  const SdaiAppInstance* unit_context = context;
  for (const SdaiAppInstance* drawing : model->GetEntityExtent("DRAUGHTING_MODEL")) {
    if (unit_context) break;
    unit_context = drawing->GetAttr("CONTEXT_OF_ITEMS").AsInstance();
  }
  units_ = VRNSTEPToolsUnit::GetUnitOfContext(unit_context).value_or(UnitFactors{});

  InitMaps();
  if (!CollectAnnotations(context)) return 0;
  ReorderDatums();

  TableAnno.reserve(annotation_list_.size() + 2 * nb_annotation_planes_ +
                    model->GetEntityExtent("DRAUGHTING_MODEL").size() + 1);
  TableAnno.emplace_back();
  if (IsReportRequested()) PutCharMsg("<I_QAN>");
  std::vector<const SdaiAppInstance*> elements;
  for (const SdaiAppInstance* entry : annotation_list_) ReadAnnotation(entry, elements);
  MarkUnreferencedTargets();
  if (IsReportRequested()) PutCharMsg("</I_QAN>\n");
  nb_annotations_ = NbRecords() - 1;

  BuildPlaneViews(context);
  BuildSavedViews(context);
  DeclareComputedValues();
  ReadValidationProperties();
  if (nb_annotations_ > 0)
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kTransferred, nb_annotations_);
  if (nb_empty_annotations_ > 0) {
    PutReport("ANNOTATION_OCCURRENCE", ElementStatus::kEmptyAnnotation, nb_empty_annotations_);
  }
  if (nb_annotation_planes_ > 0) {
    PutReport("ANNOTATION_PLANE", ElementStatus::kTransferred, nb_annotation_planes_);
  }
  if (NbSavedViews() > 0)
    PutReport("DRAUGHTING_MODEL", ElementStatus::kTransferred, NbSavedViews());
  DeclareGlobalValues();
  for (const VRNStpQAN& record : TableAnno) record.Dump();
  if (nb_annotations_ == 0) {
    TableAnno.clear();
    return 0;
  }
  return NbRecords();
}

bool VRNStepSdaiQAN::CollectAnnotations(const SdaiAppInstance* context) {
  annotation_list_.clear();
  has_visible_list_ = GetVisiblePMIList(context);
  // An annotation that a plane lists and the model lists too is read once.
  std::unordered_set<const SdaiAppInstance*> listed;
  const auto add = [&](const SdaiAppInstance* entry) {
    if (listed.insert(entry).second) annotation_list_.push_back(entry);
  };
  for (const SdaiAppInstance* drawing : AnnotationModels(*model_, context)) {
    for (const SdaiAppInstance* item : drawing->GetAttr("ITEMS").Instances()) {
      if (item->IsKindOf("ANNOTATION_PLANE")) {
        if (IsAnnotationPlaneOfPlaceHolder(*item)) continue;
        ++nb_annotation_planes_;
        for (const SdaiAppInstance* element : item->GetAttr("ELEMENTS").Instances()) add(element);
      } else if (item->IsKindOf("ANNOTATION_OCCURRENCE") ||
                 (item->IsKindOf("DRAUGHTING_CALLOUT") &&
                  !IsDraughtingCalloutOfPlaceHolder(*item))) {
        add(item);
      }
    }
  }
  return !annotation_list_.empty();
}

void VRNStepSdaiQAN::ReorderDatums() {
  std::vector<VRNUnicodeString> names;
  names.reserve(annotation_list_.size());
  for (const SdaiAppInstance* entry : annotation_list_) names.push_back(OrderingName(entry));
  if (std::ranges::find(names, "datum target") == names.end()) return;
  std::vector<const SdaiAppInstance*> others;
  std::vector<const SdaiAppInstance*> datums;
  for (size_t i = 0; i < names.size(); ++i) {
    (names[i] == "datum" ? datums : others).push_back(annotation_list_[i]);
  }
  others.insert(others.end(), datums.rbegin(), datums.rend());
  annotation_list_ = std::move(others);
  Trace(3, "Liste reordonnee des PMI :\n");
  for (size_t i = 0; i < annotation_list_.size(); ++i) {
    Trace(3, "PMI num=", i + 1, " - ", annotation_list_[i]->GetAttr("NAME").Text(), "\n");
  }
}

// `elements` is scratch space, kept to spare allocations.
void VRNStepSdaiQAN::ReadAnnotation(const SdaiAppInstance* entry,
                                    std::vector<const SdaiAppInstance*>& elements) {
  if (entry->IsKindOf("OVER_RIDING_STYLED_ITEM")) return;
  elements.clear();
  VRNStpQAN record;
  if (entry->IsKindOf("DRAUGHTING_CALLOUT")) {
    size_t content_index = 0;
    for (const SdaiAppInstance* content : entry->GetAttr("CONTENTS").Instances()) {
      const SdaiAppInstance* item = content->GetAttr("ITEM").AsInstance();
      if (!IsPresentationSet(item)) continue;
      bool is_leader = false;
      if (item->IsKindOf("GEOMETRIC_CURVE_SET")) {
        record.IsTessellated = 0;
      } else {
        // A tessellated set is measured as one, placed or not.
        record.IsTessellated = 1;
        if (content_index >= 1 && item->TestAttr("LOCATION")) {
          Manage3DLeader(record, record.Children.size(), item);
          is_leader = true;
        }
      }
      record.ItemName = item->GetAttr("NAME").Text();
      // Contents after a leader still belong to the callout itself.
      if (!is_leader) {
        if (const auto members = ElementsOf(item)) Append(*members, elements);
      }
      ++content_index;
    }
  } else {
    const SdaiAppInstance* item = entry->GetAttr("ITEM").AsInstance();
    if (!IsPresentationSet(item)) return;
    record.IsTessellated = item->IsKindOf("GEOMETRIC_CURVE_SET") ? 0 : 1;
    record.ItemName = item->GetAttr("NAME").Text();
    const auto members = ElementsOf(item);
    if (!members) return;
    Append(*members, elements);
  }

  if (ComputeAnnoType(record.ItemName, record.Type, record.SubType) < 0) {
    PutMsgPars({record.ItemName}, "VRNStepMsg.Imp.QAN_Unknown");
    record.Type = kNonSemantic;
    record.SubType = "QVEX_QAN_SUBTYPE_Noa";
  }
  if (elements.empty()) {
    PutMsgPars({record.ItemName}, "VRNStepMsg.Imp.QAN_Empty");
    ++nb_empty_annotations_;
    return;
  }
  record.Name = entry->GetAttr("NAME").Text();
  record.flag = kAnnotationFlag;
  record.Instance = entry;
  record.IsVisible = !has_visible_list_ || visible_list_.contains(entry);
  record.LinkedEntities = GetGeometricalLinks(entry);
  if (record.LinkedEntities.empty()) PutMsgPars({record.ItemName}, "VRNStepMsg.Imp.QAN_NoLinks");
  GetColorAndLineType(entry, record);
  for (VRNStpQAN& leader : record.Children) {
    leader.Color = record.Color;
    leader.LineType = record.LineType;
    leader.LineWidth = record.LineWidth;
  }
  SetGSTableAnno(record, elements);
  SetPlane(entry, record);
  ComputeMeasures(record);
  WriteQANinReport(record);

  const int rank = NbRecords();
  rank_of_instance_.emplace(entry, rank);
  TableAnno.push_back(std::move(record));
  if (TableAnno.back().SubType == kDatumSimple) LinkDatumTargets(rank);
}

void VRNStepSdaiQAN::LinkDatumTargets(int rank) {
  VRNStpQAN& datum = TableAnno[rank];
  const auto related = maps_->datum_targets.find(datum.Instance);
  if (related == maps_->datum_targets.end()) return;
  const int datum_links = datum.NbLinkedEntities();
  for (const SdaiAppInstance* callout : related->second) {
    const int target_rank = RankOf(callout);
    if (target_rank == 0 || target_rank == rank) continue;
    VRNStpQAN& target = TableAnno[target_rank];
    datum.AssociatedAnnotations.push_back(target_rank);
    Trace(3, " Link Datum simple : ", datum.Name, " - Datum Target : ", target.Name, "\n");
    if (datum_links == 0) continue;
    target.LinkedEntities.resize(target.NbLinkedEntities());
    target.LinkedEntities.insert(target.LinkedEntities.end(), datum.LinkedEntities.begin(),
                                 datum.LinkedEntities.begin() + datum_links);
    target.NbIndirectLinks = datum_links;
    Trace(3, "Datum Target ", target.Name, " has  ", datum_links, " indirect geometry links\n");
  }
}

void VRNStepSdaiQAN::MarkUnreferencedTargets() {
  std::unordered_set<int> referenced;
  for (const VRNStpQAN& record : TableAnno) {
    if (record.SubType != kDatumSimple) continue;
    VRNUnicodeString line = Concat(" Link Datum simple : ", record.Name, " - Datum targets : ");
    for (const int rank : record.AssociatedAnnotations) {
      line += Concat(TableAnno[rank].Name, " -");
      referenced.insert(rank);
    }
    Trace(3, line, "\n");
  }
  for (int rank = 1; rank < NbRecords(); ++rank) {
    VRNStpQAN& record = TableAnno[rank];
    if (record.SubType != kDatumTarget || referenced.contains(rank)) continue;
    record.Type = kNonSemantic;
    Trace(3, record.Name, " : QVEX_QAN_SUBTYPE_DatumTarget --> QVEX_QAN_SUBTYPE_DatumTarget\n");
  }
}

}  // namespace pelorin

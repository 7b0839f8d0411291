#include <algorithm>
#include <utility>

#include "host/base/interruption.h"
#include "host/base/trace.h"
#include "host/exchange/annotation_validation.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/options.h"
#include "host/step/tools.h"
#include "translator/pmi_tess_import/pmi/draughting.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

constexpr std::string_view kDatumSimple = "QVEX_QAN_SUBTYPE_DatumSimple";
constexpr std::string_view kDatumTarget = "QVEX_QAN_SUBTYPE_DatumTarget";
constexpr std::string_view kNonSemantic = "QVEX_QAN_NonSemantic";

bool IsReportRequested() { return StaticReport() && VRNStepOptions::InForce().annotation_report; }

// The subtype that decides where a datum goes, as the classification gives it: from the
// presentation of a callout's first content, or of the occurrence.
VRNUnicodeString OrderingSubtype(const SdaiAppInstance* entry) {
  const SdaiAppInstance* presentation =
      entry->IsKindOf("DRAUGHTING_CALLOUT")
          ? Attr(entry->GetAttr("CONTENTS")[0].AsInstance(), "ITEM").AsInstance()
          : entry->GetAttr("ITEM").AsInstance();
  VRNUnicodeString type;
  VRNUnicodeString subtype;
  VRNStepSdaiQAN::ComputeAnnoType(Attr(presentation, "NAME").Text(), type, subtype);
  return subtype;
}

// Keeps in `source` the first set whose list of members cannot be read, else the first that lists
// any, whether they can be read or not.
void NoteSource(const SdaiAppInstance* set, const std::optional<SdaiAggrInstance>& members,
                const SdaiAppInstance*& source) {
  if (!members) {
    if (!source || ElementsOf(source)) source = set;
  } else if (!members->empty() && !source) {
    source = set;
  }
}

// Whether the annotation, or a leader of it, holds a curve, an arc or a face.
bool DrawsAnything(const VRNStpQAN& record) {
  return !record.SubItemIds.empty() ||
         std::ranges::any_of(record.Children,
                             [](const VRNStpQAN& leader) { return !leader.SubItemIds.empty(); });
}

}  // namespace

VRNStpQAN* VRNStepSdaiQAN::GetAnno(int rank) {
  return rank >= 0 && rank < NbRecords() ? &TableAnno[rank] : nullptr;
}

int VRNStepSdaiQAN::CreateTableAnno(SdaiModel* model, const SdaiAppInstance* context) {
  Reset(model, context);
  if (!HasAnnotations()) return DeclareNoAnnotations();
  InitTabColorForPOLYLINE();
  ReadUnits(context);
  InitMaps();
  if (!CollectAnnotations(context)) return DeclareNoAnnotations();
  ReorderDatums();
  ReadAnnotations();
  BuildPlaneViews(context);
  BuildSavedViews(context);
  DeclareComputedValues();
  ReadValidationProperties();
  ReportCounts();
  DeclareGlobalValues();
  for (const VRNStpQAN& record : TableAnno) record.Dump();
  if (nb_annotations_ == 0) {
    TableAnno.clear();
    return 0;
  }
  return NbRecords();
}

// A part without annotations may state how many it has all the same; that is compared with none.
int VRNStepSdaiQAN::DeclareNoAnnotations() {
  TableAnno.clear();
  nb_annotations_ = nb_annotation_planes_ = 0;
  VRNDXAnnotationSetVP* set = VRNDXAnnotationSetVP::GetCurrentInstance();
  if (!set || !model_) return 0;
  ReadValidationProperties();
  set->AddRead_GlobalQANGraphic_VP(read_annotations_, read_views_);
  set->AddComputed_GlobalQANGraphic_VP(0, 0);
  return 0;
}

void VRNStepSdaiQAN::Reset(SdaiModel* model, const SdaiAppInstance* context) {
  model_ = model;
  context_ = context;
  units_of_model_.clear();
  TableAnno.clear();
  ViewSolidIds.clear();
  rank_of_instance_.clear();
  maps_ = nullptr;
  nb_annotations_ = nb_annotation_planes_ = 0;
}

// Each part of an assembly file asks; most files have no annotation to find.
bool VRNStepSdaiQAN::HasAnnotations() const {
  return model_ && model_->GetEntityDefinition("ANNOTATION_OCCURRENCE") &&
         model_->GetEntityDefinition("DRAUGHTING_MODEL") &&
         !model_->GetEntityExtent("ANNOTATION_OCCURRENCE").empty();
}

// The part's own units: those of its shape's context. A part read with every context has those of
// the first product shape that states units. They stand for a draughting model whose context
// states none; each other model's items are read in its own units.
void VRNStepSdaiQAN::ReadUnits(const SdaiAppInstance* context) {
  part_units_ = units_ = UnitFactors{};
  if (context) {
    part_units_ = VRNSTEPToolsUnit::GetUnitOfContext(context).value_or(UnitFactors{});
    return;
  }
  for (const SdaiAppInstance* definition :
       model_->GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* shape = definition->GetAttr("USED_REPRESENTATION").AsInstance();
    if (const auto units =
            VRNSTEPToolsUnit::GetUnitOfContext(Attr(shape, "CONTEXT_OF_ITEMS").AsInstance())) {
      part_units_ = *units;
      return;
    }
  }
}

UnitFactors VRNStepSdaiQAN::UnitsOfModel(const SdaiAppInstance* drawing) {
  const auto [known, is_new] = units_of_model_.try_emplace(drawing, part_units_);
  if (!is_new || !drawing) return known->second;
  const SdaiAppInstance* context = drawing->GetAttr("CONTEXT_OF_ITEMS").AsInstance();
  // A context that is missing says no more of its units than one that cannot be read.
  const bool states_units = !context || Attr(context, "UNITS").AsAggregate().size() > 0;
  UnitFactors& units = known->second;
  if (const std::optional<UnitFactors> own = VRNSTEPToolsUnit::GetUnitOfContext(context)) {
    units.angle = own->angle;
    if (VRNSTEPToolsUnit::AssignsLengthUnit(context)) units.length = own->length;
  }
  if (states_units && !VRNSTEPToolsUnit::AssignsLengthUnit(context)) {
    PutMsgOfInstance(*drawing, {drawing->GetInstanceLabel(), FormatGeneral(units.length, 10)},
                     "VRNStepMsg.Imp.PartLengthUnitAssumed");
  }
  SayAssumedAngleUnit(*drawing);
  return units;
}

// The records of the annotations, in list order, after the root.
void VRNStepSdaiQAN::ReadAnnotations() {
  TableAnno.reserve(annotation_list_.size() + 2 * nb_annotation_planes_ +
                    model_->GetEntityExtent("DRAUGHTING_MODEL").size() + 1);
  TableAnno.emplace_back();
  if (IsReportRequested()) PutCharMsg("<I_QAN>");
  std::vector<const SdaiAppInstance*> elements;
  for (const SdaiAppInstance* entry : annotation_list_) {
    StopIfInterruptionAsked();
    ReadAnnotation(entry, elements);
  }
  MarkUnreferencedTargets();
  if (IsReportRequested()) PutCharMsg("</I_QAN>\n");
  nb_annotations_ = NbRecords() - 1;
}

void VRNStepSdaiQAN::ReportCounts() const {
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
}

bool VRNStepSdaiQAN::CollectAnnotations(const SdaiAppInstance* context) {
  has_visible_list_ = GetVisiblePMIList(context);
  // The first plane of a model that lists annotations starts the list again with them. What was
  // listed before and is not listed again is set aside, not lost. Each listing keeps its model,
  // whose units the annotation is read in where it is read.
  using Listing = std::pair<const SdaiAppInstance*, const SdaiAppInstance*>;  // entry, model
  std::vector<Listing> listed;
  std::vector<Listing> set_aside;
  for (const SdaiAppInstance* drawing : AnnotationModels(*model_, context)) {
    const auto list = [&](const SdaiAppInstance* entry) { listed.emplace_back(entry, drawing); };
    bool restarted = false;
    for (const SdaiAppInstance* item : drawing->GetAttr("ITEMS").Instances()) {
      if (item->IsKindOf("ANNOTATION_PLANE")) {
        if (IsAnnotationPlaneOfPlaceHolder(*item)) continue;
        ++nb_annotation_planes_;
        if (!item->GetAttr("ELEMENTS").IsAggregate()) continue;
        if (!std::exchange(restarted, true)) {
          set_aside.insert(set_aside.end(), listed.begin(), listed.end());
          listed.clear();
        }
        for (const SdaiAppInstance* element : item->GetAttr("ELEMENTS").Instances()) list(element);
      } else if ((item->IsKindOf("ANNOTATION_OCCURRENCE") ||
                  item->IsKindOf("DRAUGHTING_CALLOUT")) &&
                 !IsDraughtingCalloutOfPlaceHolder(*item)) {
        list(item);
      }
    }
  }
  // Each annotation is read once, at its first place: those set aside ahead of the rest.
  annotation_list_.clear();
  model_of_annotation_.clear();
  std::unordered_set<const SdaiAppInstance*> listed_again;
  for (const auto& [entry, drawing] : listed) listed_again.insert(entry);
  std::unordered_set<const SdaiAppInstance*> taken;
  const auto take = [&](const Listing& listing) {
    if (!taken.insert(listing.first).second) return;
    annotation_list_.push_back(listing.first);
    model_of_annotation_.emplace(listing);
  };
  for (const Listing& listing : set_aside) {
    if (!listed_again.contains(listing.first)) take(listing);
  }
  for (const Listing& listing : listed) take(listing);
  return !annotation_list_.empty();
}

void VRNStepSdaiQAN::ReorderDatums() {
  std::vector<VRNUnicodeString> subtypes;
  subtypes.reserve(annotation_list_.size());
  for (const SdaiAppInstance* entry : annotation_list_) subtypes.push_back(OrderingSubtype(entry));
  if (std::ranges::find(subtypes, kDatumTarget) == subtypes.end()) return;
  std::vector<const SdaiAppInstance*> others;
  std::vector<const SdaiAppInstance*> datums;
  for (size_t i = 0; i < subtypes.size(); ++i) {
    (subtypes[i] == kDatumSimple ? datums : others).push_back(annotation_list_[i]);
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
  units_ = UnitsOfModel(model_of_annotation_.at(entry));
  VRNStpQAN record;
  record.Units = units_;
  SetMembers members{.elements = elements, .missing = {}};
  if (entry->IsKindOf("DRAUGHTING_CALLOUT")) {
    ReadCalloutContents(*entry, record, members);
  } else if (!ReadPresentation(*entry, record, members) && !members.source) {
    return;
  }
  SetGSTableAnno(record, elements);
  // A set that cannot say what it holds, or whose members cannot be read, loses what it holds,
  // where one that lists nothing has nothing to lose.
  const VRNUnicodeString name = entry->GetAttr("NAME").Text();
  if (!DrawsAnything(record)) {
    if (members.source) {
      PutMsgPars({name, members.source->GetInstanceLabel()}, "VRNStepMsg.Imp.QAN_Unreadable");
    } else {
      PutMsgPars({name}, "VRNStepMsg.Imp.QAN_Empty");
      ++nb_empty_annotations_;
    }
    return;
  }
  SayMembersLeftOut(name, record, members);
  Classify(record);
  Describe(entry, record);
  SetPlane(entry, record);
  ComputeMeasures(record);
  WriteQANinReport(record);
  AddAnnotation(entry, std::move(record));
}

// The elements of the callout's own contents; a later placed tessellated set is a leader, and the
// callout's own drawing ends at its first leader.
void VRNStepSdaiQAN::ReadCalloutContents(const SdaiAppInstance& callout, VRNStpQAN& record,
                                         SetMembers& members) const {
  size_t content_index = 0;
  for (const SdaiAppInstance* content : callout.GetAttr("CONTENTS").Instances()) {
    const SdaiAppInstance* item = content->GetAttr("ITEM").AsInstance();
    if (!IsPresentationSet(item)) continue;
    if (item->IsKindOf("GEOMETRIC_CURVE_SET")) {
      record.IsTessellated = 0;
    } else {
      // A tessellated set is measured as one, placed or not.
      record.IsTessellated = 1;
      // Leaders take the slots from the first on, with no empty one between them.
      if (content_index >= 1 && item->TestAttr("LOCATION"))
        Manage3DLeader(record, record.Children.size(), item);
    }
    record.ItemName = item->GetAttr("NAME").Text();
    // Before the first leader, a content that has nothing to draw is not counted, so a leader
    // follows the first content that has.
    if (record.Children.empty() && !AppendMembers(*item, members)) continue;
    ++content_index;
  }
}

// False for an occurrence that no set presents.
bool VRNStepSdaiQAN::ReadPresentation(const SdaiAppInstance& occurrence, VRNStpQAN& record,
                                      SetMembers& members) {
  const SdaiAppInstance* item = occurrence.GetAttr("ITEM").AsInstance();
  if (!IsPresentationSet(item)) return false;
  record.IsTessellated = item->IsKindOf("GEOMETRIC_CURVE_SET") ? 0 : 1;
  record.ItemName = item->GetAttr("NAME").Text();
  return AppendMembers(*item, members);
}

bool VRNStepSdaiQAN::AppendMembers(const SdaiAppInstance& set, SetMembers& members) {
  const auto listed = ElementsOf(&set);
  NoteSource(&set, listed, members.source);
  if (!listed) return false;
  size_t place = 0;
  for (const SdaiPrimitiveH& member : *listed) {
    ++place;
    if (const SdaiAppInstance* element = member.AsInstance()) {
      members.elements.push_back(element);
    } else {
      members.missing.push_back({.set = &set, .place = place});
    }
  }
  return true;
}

void VRNStepSdaiQAN::SayMembersLeftOut(const VRNUnicodeString& name, const VRNStpQAN& record,
                                       const SetMembers& members) {
  for (const MissingMember& missing : members.missing) {
    PutMsgPars({name, missing.set->GetInstanceLabel(), Concat(missing.place)},
               "VRNStepMsg.Imp.QAN_MemberMissing");
  }
  // Every element that draws something names itself among the record's items.
  for (const SdaiAppInstance* element : members.elements) {
    if (std::ranges::find(record.SubItemIds, static_cast<int>(element->GetInstanceId())) ==
        record.SubItemIds.end())
      PutMsgPars({name, element->GetInstanceLabel()}, "VRNStepMsg.Imp.QAN_MemberUnreadable");
  }
}

void VRNStepSdaiQAN::Classify(VRNStpQAN& record) {
  if (ComputeAnnoType(record.ItemName, record.Type, record.SubType) >= 0) return;
  PutMsgPars({record.ItemName}, "VRNStepMsg.Imp.QAN_Unknown");
  record.Type = kNonSemantic;
  record.SubType = "QVEX_QAN_SUBTYPE_Noa";
}

// What the entry says of itself: name, visibility, links and style.
void VRNStepSdaiQAN::Describe(const SdaiAppInstance* entry, VRNStpQAN& record) const {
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
}

void VRNStepSdaiQAN::AddAnnotation(const SdaiAppInstance* entry, VRNStpQAN record) {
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

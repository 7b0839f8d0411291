/*
 * A STEP file is opened as an SDAI model, its product structure is read into tables addressed by
 * rank and node index, and annotations are then sought for single products. CreateSdaiModel comes
 * first; through ReadStructure it settles the kind of the file and its root. The annotation
 * searches share indexes that are made on first use and kept, so the tables should be complete by
 * then. Links of nested files form a chain of referrers, which serves to detect a file that is
 * already being read.
 */
#include "translator/import/reader/sdai_link.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/base/trace.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/report.h"
#include "host/exchange/statistics.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

// The switch is on unless it is turned off by a value that starts with 0 and also reads as the
// integer 0. Unset gives an empty string and so leaves it on, while "0" turns it off.
bool ReadMappedItemSwitch() {
  constexpr const char* kName = "VRNDXSTEP_MAPPED_ITEM";
  return !VRNGetEnvValue(kName).value_or("").starts_with('0') || GetEnvInteger(kName) != 0;
}

// Both switches are read once, when the module's statics are initialized; a later change of the
// environment has no effect.
const bool kMappedItemsMakeAssemblies = ReadMappedItemSwitch();
const bool kTraceMemory = IsEnvSet("VRNDXTraceMemory");

// Gives each model a name of its own, and counts attempts that fail as well.
int model_counter = 0;

// What the model's draughting models refer to, by the context that they are in: the
// representations that they map, and the product definitions whose shape their annotations are
// associated with. Made once for each model, since every product of it asks.
struct DraughtingReferences {
  explicit DraughtingReferences(SdaiModel& model) {
    for (const SdaiAppInstance* drawing : model.GetEntityExtent("DRAUGHTING_MODEL")) {
      const SdaiAppInstance* context = Attr(drawing, "CONTEXT_OF_ITEMS").AsInstance();
      for (const SdaiAppInstance* item : drawing->GetAttr("ITEMS").Instances()) {
        if (!item->IsKindOf("MAPPED_ITEM")) continue;
        mapped[context].insert(
            Attr(item, "MAPPING_SOURCE").GetAttr("MAPPED_REPRESENTATION").AsInstance());
      }
    }
    for (const SdaiAppInstance* association :
         model.GetEntityExtent("DRAUGHTING_MODEL_ITEM_ASSOCIATION")) {
      const SdaiAppInstance* drawing = Attr(association, "USED_REPRESENTATION").AsInstance();
      const SdaiAppInstance* aspect = Attr(association, "DEFINITION").AsInstance();
      // An association reaches the product by way of a shape aspect, the definition shape that the
      // aspect belongs to, and that shape's definition.
      const SdaiAppInstance* definition =
          Attr(Attr(aspect, "OF_SHAPE").AsInstance(), "DEFINITION").AsInstance();
      // Associations that lead to no definition are left out, so a null is never taken for a
      // product's definition.
      if (definition) associated[Attr(drawing, "CONTEXT_OF_ITEMS").AsInstance()].insert(definition);
    }
  }

  using Instances = std::unordered_set<const SdaiAppInstance*>;
  std::unordered_map<const SdaiAppInstance*, Instances> mapped;
  std::unordered_map<const SdaiAppInstance*, Instances> associated;
};

// The shape representations of each product definition, through its definition shapes. Made once
// for each model.
struct DefinitionShapes {
  explicit DefinitionShapes(SdaiModel& model) {
    for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
      const SdaiAppInstance* definition =
          Attr(Attr(link, "DEFINITION").AsInstance(), "DEFINITION").AsInstance();
      // A definition may have several shape representations; they stay in the order in which the
      // model lists their links.
      const SdaiAppInstance* used = Attr(link, "USED_REPRESENTATION").AsInstance();
      if (definition && used) of[definition].push_back(used);
    }
  }

  std::unordered_map<const SdaiAppInstance*, std::vector<const SdaiAppInstance*>> of;
};

// Whether a draughting model of the context refers to the product: it maps one of its shape
// representations, or associates its annotations with aspects of the product's shape.
bool RefersTo(const DraughtingReferences& references, const SdaiAppInstance* context,
              const VRNStpAsmProd& product) {
  const auto in = [](const auto& by_context, const SdaiAppInstance* key,
                     const VRNListPtrSdaiAppInstance& instances) {
    // The index is shared by the whole model and must not gain entries from a lookup, hence find
    // and not the subscript operator.
    const auto found = by_context.find(key);
    return found != by_context.end() &&
           std::ranges::any_of(instances, [&](const SdaiAppInstance* instance) {
             return found->second.contains(instance);
           });
  };
  return in(references.mapped, context, product.ShapeRep) ||
         in(references.associated, context, product.Definitions());
}

size_t TracedCount(const SdaiModel& model, SdaiString entity, std::string_view label) {
  const size_t count = model.GetEntityExtent(entity).size();
  Trace(5, "Nombre de ", label, " = ", count, "\n");
  return count;
}

// Placements and usages are both needed for an assembly of the usual kind: 5 NAUO without a CDSR
// go on to the test of mapped items. That older style counts just while its switch is on.
AssemblyKind IsAssembly(const SdaiModel& model) {
  const size_t placements = TracedCount(model, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION", "CDSR");
  const size_t usages = TracedCount(model, "NEXT_ASSEMBLY_USAGE_OCCURRENCE", "NAUO");
  if (placements > 0 && usages > 0) return AssemblyKind::kAssembly;
  // With fewer than two mapped items in the whole model the count below could not reach two, so
  // the representations need not be walked.
  if (!kMappedItemsMakeAssemblies || TracedCount(model, "MAPPED_ITEM", "MAPPED_ITEM") < 2) {
    return AssemblyKind::kPart;
  }
  std::ptrdiff_t mapped = 0;
  for (const SdaiAppInstance* representation : model.GetEntityExtent("SHAPE_REPRESENTATION")) {
    if (representation->IsKindOf("DRAUGHTING_MODEL")) break;
    mapped += std::ranges::count_if(representation->GetAttr("ITEMS").Instances(),
                                    [](const auto* item) { return item->IsKindOf("MAPPED_ITEM"); });
  }
  // The count runs over the representations together, so one mapped item in each of two is enough.
  return mapped >= 2 ? AssemblyKind::kMappedItems : AssemblyKind::kPart;
}

void WarnOfSemanticPmi(const SdaiModel& model, const VRNUnicodeString& file_name) {
  static constexpr SdaiString kSemantic[] = {"GEOMETRIC_TOLERANCE", "DIMENSIONAL_SIZE",
                                             "DIMENSIONAL_LOCATION", "DATUM"};
  const auto is_absent = [&](SdaiString entity) { return model.GetEntityExtent(entity).empty(); };
  if (std::ranges::all_of(kSemantic, is_absent)) return;
  // The option alone does not suffice; the component that carries the annotations must also be
  // there, and making one is the test.
  const bool is_carried =
      VRNStepTools::AreSemanticAnnotationsImported() &&
      VRNInstantiateComponent<VRNIExchangeSemanticAnnotationRepresentation>("STEPSemanticPMI");
  if (!is_carried) PutMsgPars({file_name}, "VRNStepMsg.Imp.SemanticPMINotCarried");
}

// The exports of these modes write assemblies whose files hold structure alone.
bool AreBareStructuresExpected() {
  // The comparison depends on the order of the AssemblyMode values: a mode added after
  // kNestedNative falls under this rule too.
  return VRNStepTools::GetAsmForExport() >= AssemblyMode::kNestedNative;
}

}  // namespace

VRNStepSdaiLink::~VRNStepSdaiLink() {
  // The records point at instances that belong to the model, so the tables must go before the file
  // does. Memory is noted after both are released.
  assembly_.reset();
  file_.reset();
  StoreMemoryUsed("CloseSdaiModel");
}

bool VRNStepSdaiLink::CreateSdaiModel(const VRNUnicodeString& path) {
  // The paths are set before the file is opened, since the messages and the memory trace below use
  // path_ and IsBeingRead compares canonical_path_.
  path_ = path;
  canonical_path_ = CanonicalPath(path);
  FileDirectory = VRNSplitPath(path).directory;
  // On failure the structure is not read, so kind and root keep the values they had.
  if (!file_.emplace(path, Concat("Model_", model_counter++)).Model()) return false;
  StoreMemoryUsed("ReadStepFile");
  ReadStructure();
  WarnOfSemanticPmi(*GetSdaiModel(), VRNSplitPath(path).FileName());
  return true;
}

void VRNStepSdaiLink::ReadStructure() {
  const SdaiModel& model = *GetSdaiModel();
  const AssemblyKind expected = IsAssembly(model);
  // The tables are made anew and filled here. The expected kind is a guess from entity counts, and
  // it is adopted as kind_ just when the reading bears it out.
  const StructureResult result = assembly_.emplace(model).ReadProductStructure(expected);
  if (result == StructureResult::kRead) {
    kind_ = expected;
  } else if (result == StructureResult::kOnlyExternalReference) {
    // The file holds no structure of its own but names another file, which overrides the expected
    // kind.
    kind_ = AssemblyKind::kExternalReference;
  } else if (result != StructureResult::kNothingToRead || expected == AssemblyKind::kAssembly) {
    // Reached when the structure could not be read, or when the counts promised an assembly and
    // none was found. The kind is left as it was, the user is told that the file comes in as a
    // part, and what the tables hold is still counted in the report. Finding nothing in a file
    // that was not expected to be an assembly passes without a message.
    PutMsgPars({VRNSplitPath(path_).FileName()}, "VRNStepMsg.Imp.AssemblyAsPart");
    PutReportAsm(AsmItem::kProduct, AsmStatus::kGood, GetProdSize());
    PutReportAsm(AsmItem::kProductOccurrence, AsmStatus::kGood, GetNodeSize());
  }
  if (kind_ == AssemblyKind::kMappedItems) PutMsg("VRNStepMsg.Imp.OldStyleAssemblyStructure");

  // Must follow the reading, since the root is found by the child marks that the occurrences set.
  root_rank_ = assembly_->FindRoot();
  if (AreBareStructuresExpected() && GetProdSize() > 0) {
    // In these modes a file with one product, no occurrences and no geometry is an empty assembly
    // and not a failed part. FindRoot gives kNoRank if no product has the role of an assembly, so
    // product 0 then serves as the root.
    if (kind_ == AssemblyKind::kPart && !ContainsGeometry(model)) kind_ = AssemblyKind::kAssembly;
    if (root_rank_ == kNoRank) root_rank_ = 0;
  }
}

void VRNStepSdaiLink::StoreMemoryUsed(std::string_view phase) const {
  const VRNDXStats* statistics = VRNDXStats::VRNDXStatsCurrent();
  if (!kTraceMemory || !statistics) return;
  constexpr size_t kTimeWidth = 10;
  VRNUnicodeString time = FormatFixed(statistics->ElapsedSeconds(), 2);
  // Right-aligns the time in ten columns: "12.34" gets five blanks before it. The min keeps a
  // longer text from making the unsigned difference wrap round.
  time.insert(0, kTimeWidth - std::min(time.size(), kTimeWidth), ' ');
  PutCharMsg(Concat("[MEM] : Apres ", phase, " : ", VRNSplitPath(path_).FileName(),
                    " : Memory : ", VRNDXStats::MemoryUsed(), " : Time : ", time));
}

// Null means that there is nothing to show: the import of annotations is off, there is no model,
// the annotations belong to other products, or the table came out empty.
std::shared_ptr<VRNStepSdaiQAN> VRNStepSdaiLink::FindAnnotations(int rank) {
  if (!VRNStepOptions::AnnotationsImportRequested() || !GetSdaiModel()) return nullptr;
  const VRNStpAsmProd* product = GetProd(rank);
  const SdaiAppInstance* representation =
      product && !product->ShapeRep.empty() ? product->ShapeRep.front() : nullptr;
  auto reader = std::make_shared<VRNStepSdaiQAN>();
  const SdaiAppInstance* context = Attr(representation, "CONTEXT_OF_ITEMS").AsInstance();
  // A context may serve the shapes of several products. Its annotations are then those of the
  // products that they refer to, and not of one to which none refers; else each would have them.
  if (context && product) {
    // If products 0 and 2 are referred to in a context that product 1 shares, product 1 gets
    // nothing. If none is referred to, the annotations go to each product that asks.
    const std::vector<int>& referred = ReferredProducts(context);
    const bool is_referred = std::ranges::find(referred, rank) != referred.end();
    if (!is_referred && !referred.empty()) return nullptr;
  }
  return reader->CreateTableAnno(GetSdaiModel(), context) > 0 ? reader : nullptr;
}

// The ShapeRep of an external product names a file and has no context to search by. The search
// therefore starts from the definitions and takes the shape representations that this model links
// to them.
std::shared_ptr<VRNStepSdaiQAN> VRNStepSdaiLink::FindAnnotationsOfReference(int rank) {
  const VRNStpAsmProd* product = GetProd(rank);
  if (!VRNStepOptions::AnnotationsImportRequested() || !GetSdaiModel() || !product ||
      !product->IsExternal()) {
    return nullptr;
  }
  SdaiModel& model = *GetSdaiModel();
  const auto& shapes = model.Attached<DefinitionShapes>().of;
  const auto& mapped = model.Attached<DraughtingReferences>().mapped;
  for (const SdaiAppInstance* definition : product->Definitions()) {
    const auto found = shapes.find(definition);
    if (found == shapes.end()) continue;
    for (const SdaiAppInstance* representation : found->second) {
      // The annotations show the shape that stands for the product, so they are the product's.
      const SdaiAppInstance* context = Attr(representation, "CONTEXT_OF_ITEMS").AsInstance();
      const auto drawings = mapped.find(context);
      // Sharing a context is not enough here: a drawing of that context must map this very
      // representation. The test for null comes first because drawings without a readable context
      // are indexed under null.
      if (!context || drawings == mapped.end() || !drawings->second.contains(representation)) {
        continue;
      }
      auto reader = std::make_shared<VRNStepSdaiQAN>();
      // The first representation that yields annotations ends the search; those of later ones are
      // not added.
      if (reader->CreateTableAnno(&model, context) > 0) return reader;
    }
  }
  return nullptr;
}

// The map for all contexts is built at the first call and kept for the life of the link, so
// products added later would not appear in it.
const std::vector<int>& VRNStepSdaiLink::ReferredProducts(const SdaiAppInstance* context) {
  if (!referred_products_) {
    const auto& references = GetSdaiModel()->Attached<DraughtingReferences>();
    auto& by_context = referred_products_.emplace();
    for (int rank = 0; rank < GetProdSize(); ++rank) {
      const VRNStpAsmProd& product = *GetProd(rank);
      for (const SdaiAppInstance* representation : product.ShapeRep) {
        const SdaiAppInstance* used = Attr(representation, "CONTEXT_OF_ITEMS").AsInstance();
        std::vector<int>& ranks = by_context[used];
        // Ranks are visited in rising order, so comparing with the last entry is enough to avoid
        // repeats: product 3 with two representations in one context is entered once.
        if ((ranks.empty() || ranks.back() != rank) && RefersTo(references, used, product)) {
          ranks.push_back(rank);
        }
      }
    }
  }
  // Static because the function returns a reference, which has to outlive the call.
  static const std::vector<int> kNone;
  const auto found = referred_products_->find(context);
  return found == referred_products_->end() ? kNone : found->second;
}

// A rank outside the table, kNoRank among them, gives null, and callers use that to mean the whole
// file. The pointer goes into a vector, so it holds just until a product is added.
VRNStpAsmProd* VRNStepSdaiLink::GetProd(int rank) {
  return rank >= 0 && rank < GetProdSize() ? &assembly_->Products[rank] : nullptr;
}

VRNStpAsmNode* VRNStepSdaiLink::GetNode(int index) {
  return index >= 0 && index < GetNodeSize() ? &assembly_->Nodes[index] : nullptr;
}

std::optional<ProductProperties> VRNStepSdaiLink::GetPartAttributes() {
  // Part attributes make sense for a lone product; with several there is no telling whose to take.
  if (GetProdSize() != 1) return std::nullopt;
  ProductProperties attributes;
  GetProd(0)->Identify(attributes);
  return attributes;
}

// The walk begins with this link, so a file that names itself is caught as well as one that names
// a file further up. Both sides are canonical paths, so that different spellings of one path can
// match.
bool VRNStepSdaiLink::IsBeingRead(std::string_view path) const {
  const VRNUnicodeString canonical = CanonicalPath(path);
  for (const VRNStepSdaiLink* link = this; link; link = link->referrer_.get()) {
    if (link->canonical_path_ == canonical) return true;
  }
  return false;
}

}  // namespace pelorin

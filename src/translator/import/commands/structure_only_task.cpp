/*
 * Builds only the product structure of a STEP file and takes the geometry of its leaves from the
 * host documents they refer to. Definitions and occurrences are first read into tables linked by
 * rank, and the tables are checked for cycles, depth and a root. Only then does the builder walk
 * the occurrences and create products, each on first use. The outcome is told by the status rather
 * than by the result code, and the document is published only when everything has been built.
 */
#include "translator/import/commands/structure_only_task.h"

#include <algorithm>

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/native_documents.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/exchange/statistics.h"
#include "host/step/tools.h"
#include "translator/import/reader/assembly_graph.h"
#include "translator/import/reader/model_file.h"
#include "translator/import/reader/occurrence_reader.h"
#include "translator/import/reader/references.h"

namespace pelorin {
namespace {

// Read once when the module is loaded; setting the variable later has no effect.
const bool kReframes = !IsEnvSet("VRNDXNoReframe");

constexpr InversionTraces kInversionTraces{
    .representation_not_found = "<E> Echec dans VRNStpToAsmMonitor::TestInversion  etape 1\n",
    .representations_swapped = "Inversion REP_1 <-> REP_2 dans les RRs\n",
    .item_not_found = "<E> Echec dans VRNStpToAsmMonitor::TestInversion  etape 2\n",
    .items_swapped = "Inversion ITEM_1 <-> ITEM_2 dans les IDTs\n",
};

// Gives each run its own model name: "Model_0", then "Model_1".
int model_counter = 0;

// One record for each definition: unlike the full import, this one merges and filters nothing.
std::optional<ProductRanks> CreeTableProducts(const VRNListPtrSdaiAppInstance& definitions,
                                              ProductTables& tables) {
  ProductRanks ranks;
  for (SdaiAppInstance* definition : definitions) {
    std::optional<VRNStpAsmProd> product = VRNStpAsmProd::Read(*definition);
    // One unreadable definition gives up the whole table, since an occurrence might refer to it
    // and would find no rank.
    if (!product) return std::nullopt;
    // The name read for the product moves to the definition's id, and the product name is left
    // empty.
    product->DefinitionId = std::exchange(product->ProductName, {});
    // The size before the push is the index that the record is about to get, so the first
    // definition has rank 0.
    ranks[definition] = static_cast<int>(tables.Products.size());
    tables.Products.push_back(std::move(*product));
  }
  return ranks;
}

// Makes a part of every leaf, and counts them.
int ChercheShapeRep(ProductTables& tables) {
  int parts = 0;
  for (VRNStpAsmProd& product : tables.Products) {
    // A definition that nothing uses is no leaf of the structure, so it is neither counted nor
    // loaded.
    if (!product.isAChild || product.IsAssembly()) continue;
    product.isAPart = ProductRole::kPart;
    product.isExternal = GeometryPlace::kAssociatedDocument;
    if (auto* document = ChercheShapeRepParPDWAD(product.PD)) product.ShapeRep = {document};
    ++parts;
  }
  // This total sizes the progress display; CreePart later ends one transfer for each part it
  // handles.
  return parts;
}

// False when the tables cannot be built into a document.
bool ReadTables(const SdaiModel& model, const VRNListPtrSdaiAppInstance& definitions,
                const VRNUnicodeString& path, ProductTables& tables) {
  const std::optional<ProductRanks> ranks = CreeTableProducts(definitions, tables);
  const ShapeIndex shapes(model);
  if (!ranks || !OccurrenceReader(shapes, *ranks, kInversionTraces).CreeTableNodes(model, tables)) {
    return false;
  }
  const AssemblyGraph graph = WalkAssembly(tables);
  ReportCycles(tables, graph);
  // A depth equal to the limit still passes.
  if (graph.depth > kMaxAssemblyDepth) {
    PutMsgPars({path, Concat(kMaxAssemblyDepth)}, "VRNStepMsg.Imp.AssemblyTooDeep");
    return false;
  }
  // Any node that closes a cycle refuses the file, because a product cannot contain itself. The
  // root test is what allows the builder to index the products with FindRoot unchecked.
  return graph.closing_nodes.empty() && tables.FindRoot() != kNoRank;
}

// Turns the tables into products of one document.
class AssemblyBuilder {
 public:
  AssemblyBuilder(ProductTables& tables, VRNDocument& document, VRNUnicodeString directory)
      : tables_(tables), document_(document), directory_(std::move(directory)) {}

  // Stops early when the user interrupts; what is built by then stays.
  void CreeAssemblage() {
    // A product used by several nodes is made once and instanced several times: two nodes with
    // child rank 3 give two instances of the same product.
    for (const VRNStpAsmNode& node : tables_.Nodes) {
      if (VRNDisplayAdvController::IsInterrupted()) break;
      VRNProduct& child = ProductOf(node.Rang_fils);
      ProductOf(node.Rang_pere)
          .AddInstance(&child, {.name = node.NAME,
                                .description = node.Description,
                                .placement = node.Placement.value_or(VRNMathTransformation())});
    }
    const VRNStpAsmProd& root = tables_.Products[tables_.FindRoot()];
    // Null if an interruption came before any node of the root was built; the document then keeps
    // the root it was created with.
    if (root.Product) document_.ReplaceRoot(root.Product);
    for (const VRNStpAsmProd& other : tables_.Products) {
      // Further assemblies that nobody uses are named to the user, as they do not hang below the
      // root. Unused definitions without children are passed over silently.
      if (&other == &root || other.isAChild || !other.IsAssembly()) continue;
      PutMsgPars({other.Name}, "VRNStepMsg.Imp.SecondRoot");
    }
  }

 private:
  // The record remembers its product, so the file of a part is looked up and opened once, however
  // often the part occurs.
  VRNProduct& ProductOf(int rank) {
    VRNStpAsmProd& record = tables_.Products[rank];
    if (record.Product) return *record.Product;
    const bool is_a_part = record.isAPart == ProductRole::kPart;
    record.Product = is_a_part ? CreePart(record) : New<VRNProduct>(document_, record.Name);
    record.Identify(record.Product->Properties());
    return *record.Product;
  }

  // A file that cannot be had leaves an empty product in its place.
  VRNIProduct_var CreePart(const VRNStpAsmProd& record) {
    const VRNDocument_var file = LoadFileOf(record);
    // Ended whether or not a file was loaded, so that the progress also moves on for missing
    // files.
    VRNDisplayAdvController::EndTransferPart();
    // Only a part document supplies the product itself. Any other result, null included, is
    // attached as the shape of a new product in this document.
    if (file && file->GetType() == kPartType) return &loaded_.emplace_back(file)->RootProduct();
    auto product = New<VRNProduct>(document_, record.Name);
    product->AttachShape(file);
    return product;
  }

  VRNDocument_var LoadFileOf(const VRNStpAsmProd& record) const {
    const VRNUnicodeString name = record.ReferenceName();
    // These names give an empty product without a message: the reference is not to a host
    // document, or it is to another product document.
    if (!IsHostDocumentPath(name) || HasExtension(name, kProductType)) return nullptr;
    const std::optional<VRNUnicodeString> path = FindReferencedFile(directory_, name);
    try {
      if (path) return OpenNativeDocument(*path);
      PutMsgPars({record.Name, ReferencedPath(directory_, WithPlatformSeparators(name))},
                 "VRNStepMsg.Imp.MissingFile");
    } catch (const VRNInterrupted&) {
      throw;  // the file is not at fault
    } catch (const VRNError&) {
      PutMsgPars({record.Name, *path}, "VRNStepMsg.Imp.UnreadableFile");
    }
    return nullptr;
  }

  ProductTables& tables_;
  VRNDocument& document_;
  VRNUnicodeString directory_;
  std::vector<VRNDocument_var> loaded_;  // until an instance links to them
};

void ReportStructure(const ProductTables& tables) {
  tables.Dump();
  if (!VRNDXStats::VRNDXStatsCurrent()) return;
  PutCharMsg(Concat("\nStructure Produit :\nNombre de produits: ", tables.Products.size(),
                    " - Nombre de noeuds:", tables.Nodes.size()));
}

// An interactive host brings the new document into view, if it has a command for that.
void Reframe() {
  const Journal* journal = Journal::Current();
  if (!kReframes || !journal || !journal->interactive) return;
  if (auto command = VRNInstantiateComponent<VRNIExchangeProgressTask>("Reframe")) {
    command->PerformDXTask();
  }
}

}  // namespace

// S_OK means only that the file gave a model. Damaged structures and caught exceptions also return
// it, so callers must read the status.
HRESULT VRNStpToAsmMonitor::PerformDXTask() {
  document_ = nullptr;
  VRNStepTools::InitFlags();
  // Must outlive ReadStpFile, whose tables point to instances of this model.
  const ModelFile file(path_, Concat("Model_", model_counter++));
  status_ = Status::kNotRead;
  if (!file.Model()) return E_FAIL;
  occurrence_count_ = file.Model()->GetEntityExtent("NEXT_ASSEMBLY_USAGE_OCCURRENCE").size();
  try {
    // Without occurrences there is no structure to build: the status says so and no document is
    // made.
    status_ = occurrence_count_ == 0 ? Status::kSinglePart : ReadStpFile(*file.Model());
  } catch (const std::exception& error) {
    Trace(3, "Error occurs in VRNStpToAsmMonitor::ReadStpFile\n");
    PutError(error);
    status_ = Status::kHostError;
  }
  return S_OK;
}

VRNStpToAsmMonitor::Status VRNStpToAsmMonitor::ReadStpFile(const SdaiModel& model) {
  Trace(3, "Nombre de NAUO = ", occurrence_count_, "\n");
  const VRNListPtrSdaiAppInstance definitions = model.GetEntityExtent("PRODUCT_DEFINITION");
  Trace(5, "Nombre de PD = ", definitions.size(), "\n");
  if (definitions.empty()) {
    Trace(3, "Pas de PDWAD ni de PD => retour sur la geometrie\n");
    PutMsgPars({path_}, "VRNStepMsg.Imp.NoRootProduct");
    return Status::kNoProduct;
  }
  ProductTables tables;
  if (!ReadTables(model, definitions, path_, tables)) {
    PutMsgPars({path_}, "VRNStepMsg.Imp.StructureNotRead");
    return Status::kDamagedStructure;
  }
  VRNDisplayAdvController::SetNbParts(ChercheShapeRep(tables));

  const PathParts file = VRNSplitPath(path_);
  const VRNDocument_var document = VRNDocumentServices::New("Product");
  AssemblyBuilder(tables, *document, file.directory).CreeAssemblage();
  // Three cases: with no folder set the document keeps its default name, an empty folder means
  // beside the STEP file, and any other is used as given.
  if (folder_) {
    document->Rename(VRNMakePath(folder_->empty() ? file.directory : *folder_,
                                 Concat(file.name, '.', kProductType)));
  }
  ReportStructure(tables);
  Reframe();
  // Set last, so that an exception on the way leaves no half-built document behind.
  document_ = document;
  return Status::kBuilt;
}

}  // namespace pelorin

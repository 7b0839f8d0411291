/*
 * Turns the product tree of an input document into host documents by a depth-first walk: Translate
 * looks a product up or has it built, Build chooses how, and AddChildren calls Translate for the
 * occurrences. FollowFile carries the walk into another file, where the referring product gives
 * the name and that file's root the content. In built_ and files_ a null marks what is still under
 * construction, which is how a cycle is noticed. A part or file that fails leaves an empty
 * product, while TooDeep and an interruption end the import.
 */
#include "host/exchange/structure_translator.h"

#include <algorithm>

#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/exact_part.h"
#include "host/exchange/assembly_check.h"
#include "host/exchange/messages.h"
#include "host/exchange/native_documents.h"
#include "host/exchange/part_transfer.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"

namespace pelorin {
namespace {

// Unwinds the walk to Import, as an interruption does.
struct TooDeep {};

Var<VRNIExchangeProductRepresentation> StructureOf(VRNIExchangeInputDocument& input) {
  return input.Representation<VRNIExchangeProductRepresentation>(kProductStructureKind);
}

// Null when it has none.
VRNIExchangeProduct_var RootOf(const Var<VRNIExchangeProductRepresentation>& structure) {
  std::vector<VRNIExchangeProduct_var> roots;
  if (structure) structure->GetRootProducts(roots);
  return roots.empty() ? nullptr : roots.front();
}

// A part that cannot be written costs the assembly that part, and no more.
VRNDocument_var TryToWrite(PartShape shape, const VRNIExchangeInputDocument_var& input,
                           const NamedTexts& options) {
  const ErrorsAsDefects goes_on;
  try {
    return shape == PartShape::kMesh ? WriteMesh(input, options) : WritePart(input, options);
  } catch (const VRNError& error) {
    PutError(error);
    return nullptr;
  }
}

}  // namespace

HRESULT VRNProductStructureTranslator::Import(VRNIExchangeInputDocument& input) {
  VRNUnicodeString input_path;
  input.GetDocumentPATH(input_path);
  // Place carries this reference into canonical_paths_ through the whole walk. It stays valid
  // while paths are added, as an unordered_map does not move its elements.
  const VRNUnicodeString& file = Canonical(input_path);
  files_[file] = nullptr;
  try {
    const VRNIExchangeProduct_var source = RootOf(StructureOf(input));
    VRNProduct* root = source ? Translate(SourceProduct(source), {file, nullptr, 0}) : nullptr;
    // Null also when the root refers to the input file itself, as FollowFile then finds the null
    // set above.
    if (!root) {
      PutMsgPars({input_path}, "VRNStepMsg.Imp.NoRootProduct");
      return E_FAIL;
    }
    result_ = root->GetDocument();
    NameDocuments();
    return S_OK;
  } catch (const TooDeep&) {
    PutMsgPars({input_path, Concat(kMaxAssemblyDepth)}, "VRNStepMsg.Imp.AssemblyTooDeep");
    return E_FAIL;
  } catch (const VRNInterrupted&) {
    return E_ABORT;
  }
}

VRNProduct* VRNProductStructureTranslator::Translate(const SourceProduct& source,
                                                     const Place& place) {
  const bool refers = !source.Path().empty();
  // A reference is known by the file it leads to, without its number: products 4 and 9 with the
  // same identifier, version and target file share one entry. Without a reference, the number
  // keeps namesakes of one file apart.
  const Key key(refers ? Canonical(source.Path()) : place.file, refers,
                refers ? 0 : source.Number(), source.Id(), source.Version());
  const auto [entry, is_new] = built_.try_emplace(key);
  VRNProduct* product = is_new ? Build(source, source, place) : entry->second;
  if (!is_new && !product) {
    PutMsgPars({source.Id(), refers ? source.Path() : place.file}, "VRNStepMsg.Imp.ContainsItself");
  } else if (!product) {
    // A product that is left out must not keep its null, or the next meeting would be taken for a
    // cycle. The iterator is still valid, as insertions into a std::map do not disturb it.
    built_.erase(entry);
  } else {
    if (is_new) PutReportAsm(AsmItem::kProduct, AsmStatus::kGood);
    // No other file is open, so the product was met in the input document. Of several with one
    // identifier, the first finished stays.
    if (open_files_ == 0) in_root_file_.try_emplace(source.Id(), product);
    entry->second = product;
    // A shared product is not walked again, so the check in Build would miss it at a deeper place.
    // With height 3, first met at depth 1 and now at kMaxAssemblyDepth - 2, it would reach one
    // level too far.
    if (place.depth + HeightOf(*product) > kMaxAssemblyDepth) throw TooDeep();
  }
  return product;
}

VRNProduct* VRNProductStructureTranslator::Build(const SourceProduct& source,
                                                 const SourceProduct& holder, const Place& place) {
  // Files that merely pass on to one another add no depth, as FollowFile hands its depth on
  // unchanged; the count of open files bounds that recursion.
  if (place.depth > kMaxAssemblyDepth || open_files_ > kMaxAssemblyDepth) throw TooDeep();
  if (auto instances = holder.Instances(); !instances.empty()) {
    VRNProduct& assembly = NewProduct(source, place.owner);
    VRNDocument* owner = no_components_ ? nullptr : assembly.GetDocument();
    AddChildren(assembly, holder, std::move(instances), {place.file, owner, place.depth + 1});
    return &assembly;
  }
  if (holder.IsFileMissing())
    return &StandInForFile(source, "VRNStepMsg.Imp.MissingFile", holder.Path());
  if (holder.Path().empty()) return BuildPart(source, holder.OpenDocument(), place);
  if (IsHostDocumentPath(holder.Path())) return &LoadNative(source, holder.Path());
  return FollowFile(source, holder, place.depth);
}

void VRNProductStructureTranslator::AddChildren(
    VRNProduct& assembly, const SourceProduct& holder,
    std::vector<VRNIExchangeProductInstance_var> instances, const Place& place) {
  std::vector<VRNMathTransformation> placements;
  for (VRNIExchangeProductInstance_var& listed : instances) {
    StopIfInterruptionAsked();
    const VRNIExchangeProductInstance_var instance = std::move(listed);  // may hold a whole model
    Occurrence occurrence = ReadOccurrence(*instance, holder);
    VRNIExchangeProduct_var referenced;
    instance->GetReferencedProduct(referenced);
    if (!referenced) {
      PutMsgPars({occurrence.name, holder.Id()}, "VRNStepMsg.Imp.OccurrenceOfNothing");
      PutReportAsm(AsmItem::kProductOccurrence, AsmStatus::kFailed);
      continue;
    }
    const SourceProduct child(referenced);
    const bool own_shape = CarriesOwnShape(*instance);
    // A child that Translate leaves out still counts in the check below, but a carrier of the
    // parent's own shape does not: of three occurrences with one carrier, two are compared. Copied
    // now, as the occurrence is moved from below.
    if (!own_shape) placements.push_back(occurrence.placement);
    if (VRNProduct* product = Translate(child, {place.file, place.owner, place.depth, own_shape})) {
      assembly.AddInstance(product, std::move(occurrence));
      PutReportAsm(AsmItem::kProductOccurrence, AsmStatus::kGood);
    }
    VRNDisplayAdvController::EndTransferPart();
  }
  if (const std::optional<AssemblyProperties> stated = holder.StatedAssemblyProperties()) {
    CheckAssemblyProperties(holder.Id(), placements, *stated);
  }
}

// A product that is the root of its document was read from that file.
VRNProduct* VRNProductStructureTranslator::NoteReadFrom(VRNProduct* product,
                                                        const VRNUnicodeString& file) {
  if (VRNDocument* document = product ? product->GetDocument() : nullptr;
      document && &document->RootProduct() == product) {
    document->product_read_from = file;
  }
  return product;
}

VRNProduct* VRNProductStructureTranslator::FollowFile(const SourceProduct& source,
                                                      const SourceProduct& holder, int depth) {
  const VRNUnicodeString& file = Canonical(holder.Path());
  // A file with a structure gives one product to all that refer to it, even under another
  // identifier. A file that is just a part is not entered here, so each distinct key in Translate
  // reads it anew.
  if (const auto known = files_.find(file); known != files_.end()) {
    if (!known->second) PutMsgPars({source.Id(), holder.Path()}, "VRNStepMsg.Imp.ContainsItself");
    return known->second;
  }
  const VRNIExchangeInputDocument_var input = holder.OpenDocument();
  StopIfInterruptionAsked();
  // The files that the product is read from: the one referred to, and the one that it passes on
  // to for its whole content, if it does.
  VRNListValVRNUnicodeString read_whole_from{file};
  if (VRNUnicodeString opened; input && Succeeded(input->GetDocumentPATH(opened)) &&
                               !opened.empty() && Canonical(opened) != file) {
    read_whole_from.push_back(Canonical(opened));
  }
  // Appends, because a product can come through several files: if the root of a refers to b, the
  // inner call has noted b and the outer one adds a. NoteReadFrom overwrites instead, so there the
  // outer file a remains.
  const auto note_read_whole = [&](VRNProduct* product) {
    if (!product) return product;
    VRNListValVRNUnicodeString& files = product->GetDocument()->read_whole_from;
    files.insert(files.end(), read_whole_from.begin(), read_whole_from.end());
    return product;
  };
  const auto structure = input ? StructureOf(*input) : nullptr;
  if (input && !structure) {
    return NoteReadFrom(note_read_whole(BuildPart(source, input, {file, nullptr, depth})), file);
  }
  const VRNIExchangeProduct_var root = RootOf(structure);
  if (!root) return &StandInForFile(source, "VRNStepMsg.Imp.UnreadableFile", holder.Path());

  files_[file] = nullptr;
  // Raised only while the content is built: products inside this file stay out of in_root_file_,
  // while the referring one, which Translate records after the return, can still enter it.
  ++open_files_;
  VRNProduct* product = Build(source, SourceProduct(root), {file, nullptr, depth});
  --open_files_;
  input->Close();
  return files_[file] = NoteReadFrom(note_read_whole(product), file);
}

VRNProduct* VRNProductStructureTranslator::BuildPart(const SourceProduct& source,
                                                     const VRNIExchangeInputDocument_var& input,
                                                     const Place& place) {
  // Asked for its document, a product without content may answer with itself as a structure.
  const bool has_part = input && !StructureOf(*input);
  const PartShape shape = has_part ? ShapeOfPart(*input) : PartShape::kNone;
  if (shape == PartShape::kNone) {
    // A carrier without a shape has nothing to add, so it goes without a message, and Translate
    // forgets it.
    if (place.carries_own_shape) return nullptr;
    PutMsgPars({source.Id()}, "VRNStepMsg.Imp.EmptyProduct");
    return &NewProduct(source, place.owner);
  }
  VRNDisplayAdvController::SetComment(source.Id());
  const VRNDocument_var document = TryToWrite(shape, input, options_);
  // Comes before the test for null, so that an interruption during the writing is not reported as
  // a part that failed.
  StopIfInterruptionAsked();
  if (!document) return &StandIn(source, "VRNStepMsg.Imp.PartNotBuilt", place.file);

  created_.push_back(document);
  // The geometry of a part may lie in another file than the product, as in AP242 XML.
  if (Failed(input->GetDocumentPATH(document->read_from)) || document->read_from.empty()) {
    document->read_from = place.file;
  }
  VRNProduct* product = &document->RootProduct();
  if (shape == PartShape::kMesh) {
    // The mesh document becomes the shape of a separate product. It gets the identifier for
    // NameDocuments to use, and the steps below then work on the new product.
    product->Properties().part_number = source.Id();
    product = &NewProduct(source, place.owner);
    product->AttachShape(document);
  } else {
    source.Describe(product->Properties(), &document->content.user_properties);
    // This is the status of the part written last, so it must be fetched before another part is
    // written.
    if (shape == PartShape::kExact) statuses_[product] = VRNDXGvp::LastPropertiesStatus();
  }
  AddHeaderInfo(*input, product->Properties().management.attributes);
  input->Close();  // its checks are of the part that was built last
  return product;
}

VRNProduct& VRNProductStructureTranslator::LoadNative(const SourceProduct& source,
                                                      const VRNUnicodeString& path) {
  VRNDocument_var document;
  try {
    document = OpenNativeDocument(path);
  } catch (const VRNInterrupted&) {
    throw;  // the file is not at fault
  } catch (const VRNError& error) {
    PutUnicodeMessage(error.what(), Severity::kDefect);
    return StandInForFile(source, "VRNStepMsg.Imp.UnreadableFile", path);
  }
  // A document of another type serves as the shape of a new product. In neither case does the
  // native document enter created_, so NameDocuments does not rename it.
  if (document->GetType() != kPartType && document->GetType() != kProductType) {
    VRNProduct& product = NewProduct(source, nullptr);
    product.AttachShape(document);
    return product;
  }
  // The document has all that the reference says of it, which thereby counts as received.
  ProductProperties restated;
  source.Describe(restated);
  kept_.emplace_back(document);
  return document->RootProduct();
}

VRNProduct& VRNProductStructureTranslator::NewProduct(const SourceProduct& source,
                                                      VRNDocument* owner) {
  VRNIProduct_var product;
  if (owner) {
    kept_.emplace_back(product = New<VRNProduct>(*owner, source.Id()));
  } else {
    product = &created_.emplace_back(VRNDocumentServices::New(kProductType))->RootProduct();
  }
  source.Describe(product->Properties());
  return *product;
}

// An empty product keeps the place of one that did not arrive.
VRNProduct& VRNProductStructureTranslator::StandIn(const SourceProduct& source,
                                                   std::string_view message_key,
                                                   const VRNUnicodeString& detail) {
  PutMsgPars({source.Id(), detail}, message_key);
  PutReportAsm(AsmItem::kProduct, AsmStatus::kFailed);
  PutReportAsm(AsmItem::kProduct, AsmStatus::kGood, -1);
  return NewProduct(source, nullptr);
}

VRNProduct& VRNProductStructureTranslator::StandInForFile(const SourceProduct& source,
                                                          std::string_view message_key,
                                                          const VRNUnicodeString& path) {
  VRNProduct& product = StandIn(source, message_key, path);
  // Said to the user, as the message says it: a file unpacked from an archive by its place there.
  product.SetMissingFile(ShownText(path));
  return product;
}

// Only now, or a reference to a native file could find a namesake that is being built.
void VRNProductStructureTranslator::NameDocuments() {
  const PathParts root = VRNSplitPath(path_);
  DistinctFileNames names;
  for (const VRNDocument_var& document : created_) {
    const VRNUnicodeString ending = Concat('.', document->GetType());
    const VRNUnicodeString name = document == result_
                                      ? root.name + ending
                                      : names.Take(document->RootProduct().GetPartNumber(), ending);
    // An assembly root comes first in the list, as Build makes it before its children, so its name
    // is reserved before a sub-assembly with the same part number asks for one. A root opened as a
    // native document is not in the list.
    names.Reserve(name);
    document->Rename(root.directory + name);
  }
}

const VRNUnicodeString& VRNProductStructureTranslator::Canonical(const VRNUnicodeString& path) {
  const auto [entry, is_new] = canonical_paths_.try_emplace(path);
  if (is_new) entry->second = CanonicalPath(path);
  return entry->second;
}

// A product without children has height 0, an assembly of parts 1, and one that holds such an
// assembly 2. The result is stored for good, so it may be asked only once all children are added,
// as Translate does after Build.
int VRNProductStructureTranslator::HeightOf(VRNProduct& product) {
  if (const auto known = heights_.find(&product); known != heights_.end()) return known->second;
  int height = 0;
  for (const VRNIProduct_var& child : product.GetChildren()) {
    VRNProduct* reference = child->GetReferenceProduct();
    height = std::max(height, 1 + (reference ? HeightOf(*reference) : 0));
  }
  return heights_[&product] = height;
}

// Sums the product's own exact shape and its children, each moved by its placement. A child used
// four times is added four times but measured once; a shape without exact content adds nothing.
const VRNDXGvp& VRNProductStructureTranslator::PropertiesOf(VRNProduct& product) {
  if (const auto known = properties_.find(&product); known != properties_.end()) {
    return known->second;
  }
  VRNDXGvp total;
  if (const VRNDocument* shape = product.GetShapeDocument(); shape && shape->content.exact) {
    total = VRNDXGvp::Of(shape->content.exact->Measured());
  }
  for (const VRNIProduct_var& child : product.GetChildren()) {
    VRNProduct* reference = child->GetReferenceProduct();
    if (reference) total += PropertiesOf(*reference).Moved(child->GetOccurrence().placement);
  }
  return properties_[&product] = total;
}

std::optional<VRNProductStructureTranslator::Computed>
VRNProductStructureTranslator::GetGvpComputed(const VRNUnicodeString& identifier) {
  const auto found = in_root_file_.find(identifier);
  if (!result_ || found == in_root_file_.end()) return std::nullopt;
  // Only exact parts written by BuildPart have an entry, so an assembly gives kNone.
  const auto status = statuses_.find(found->second);
  return Computed{PropertiesOf(*found->second),
                  status == statuses_.end() ? ValidationStatus::kNone : status->second};
}

}  // namespace pelorin

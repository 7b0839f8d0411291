#include "translator/xml_export/output_document.h"

#include <set>

#include "host/base/compression.h"
#include "host/base/environment.h"
#include "host/base/file_keeping.h"
#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/step/tools.h"
#include "host/xml/sax.h"
#include "translator/export/structure/file_writing.h"

namespace pelorin {
namespace {

const Registered<VRNStepXMLOutputDocument> kOutputDocument(
    {.creation_name = VRNString(kXmlOutputDocument)});

void Report(AsmItem item, HRESULT result) {
  if (Succeeded(result)) {
    if (result == S_OK) PutReportAsm(item, AsmStatus::kGood);
  } else {
    PutReportAsm(item, AsmStatus::kFailed);
  }
}

// The steps that the progress shows: an occurrence is one, the file of a part's geometry another.
// A product met again under its id adds nothing.
int CountSteps(VRNProduct& product, std::unordered_set<VRNUnicodeString>& seen) {
  if (!seen.insert(product.GetPartNumber()).second) return 0;
  int steps = GeometryOf(product) ? 1 : 0;
  for (const VRNIProduct_var& instance : product.GetChildren()) {
    ++steps;
    if (VRNProduct* reference = instance->GetReferenceProduct())
      steps += CountSteps(*reference, seen);
  }
  return steps;
}

// How a part's geometry file ends: "_Rep.stp" from our Part 21 export, "_Rep." and the extension
// from the named writer. The XML files refer to the file by the name that is written.
VRNUnicodeString PartFileEnding() {
  return NamedPartWriter().empty() ? VRNUnicodeString("_Rep.stp")
                                   : Concat("_Rep.", GeometryExtension());
}

// A compressed export writes its XML files compressed too, and refers to them by their plain names.
VRNUnicodeString XmlPathToWrite(std::string_view path) {
  if (VRNStepTools::AreZipSTEPAuthorized() && HasExtension(path, "stpx")) return Concat(path, 'Z');
  return PathToWrite(path);
}

// Finds the ids of the parts of an AP242 XML file that are its roots: those with a version that no
// occurrence of the file instantiates. An occurrence lies in the view of the version that it
// instantiates.
class RootParts final : public VRNSAXDefaultHandler {
 public:
  HRESULT StartElement(const VRNSAXElement& element) override {
    const std::string_view name = LocalName(element.name);
    open_.emplace_back(name);
    const bool defined = element.Attribute("uid").has_value();
    if (name == "Part" && defined) {
      parts_.emplace_back();
      part_depth_ = open_.size();
    } else if (part_depth_ == 0) {
      return S_OK;
    } else if (name == "Identifier" && open_.size() == part_depth_ + 2 &&
               open_[part_depth_] == "Id" && !parts_.back().id) {
      parts_.back().id = VRNUnicodeString(element.Attribute("id").value_or(""));
    } else if (name == "PartVersion" && defined) {
      parts_.back().versions.push_back(false);
      version_depth_ = open_.size();
    } else if (name == "Occurrence" && defined && version_depth_ != 0) {
      parts_.back().versions.back() = true;
    }
    return S_OK;
  }

  void EndElement() override {
    if (open_.size() == version_depth_) version_depth_ = 0;
    if (open_.size() == part_depth_) part_depth_ = 0;
    open_.pop_back();
  }

  std::set<VRNUnicodeString> Ids() const {
    std::set<VRNUnicodeString> ids;
    for (const Part& part : parts_) {
      if (std::ranges::find(part.versions, false) != part.versions.end()) {
        ids.insert(part.id.value_or(""));
      }
    }
    return ids;
  }

 private:
  struct Part {
    std::optional<VRNUnicodeString> id;
    std::vector<bool> versions;  // whether an occurrence instantiates each
  };

  static std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }

  std::vector<VRNUnicodeString> open_;
  std::vector<Part> parts_;
  size_t part_depth_ = 0;
  size_t version_depth_ = 0;
};

bool XmlHoldsAsRoot(const VRNUnicodeString& path, std::string_view id) {
  if (FileKeeping::OfRun().IsInput(path)) return false;
  try {
    std::optional<UnpackedFile> unpacked;
    if (HasExtension(path, "stpxZ")) {
      unpacked.emplace(path, "stpx", VRNStepOptions::InForce().reading.unpack_limit);
    }
    RootParts roots;
    if (Failed(
            ParseXml(ReadWholeFileUnlessInterrupted(unpacked ? unpacked->Path() : path), roots))) {
      return false;
    }
    const std::set<VRNUnicodeString> ids = roots.Ids();
    return ids.size() == 1 && *ids.begin() == id;
  } catch (const VRNInterrupted&) {
    throw;
  } catch (const VRNError&) {
    return false;
  }
}

// Whether the file beside the target is one that the product's reference may lead to. A file of
// the named writer's own kind is known by its name alone.
bool HoldsProduct(const VRNUnicodeString& file, std::string_view id) {
  if (HasExtension(file, "stpx") || HasExtension(file, "stpxZ")) return XmlHoldsAsRoot(file, id);
  if (HasExtension(file, "stp") || HasExtension(file, "stpZ")) return HoldsAsRoot(file, id);
  return !FileKeeping::OfRun().IsInput(file);
}

const VRNUnicodeString kExtensionAtLoad = GeometryExtension();
const VRNUnicodeString kWriterAtLoad = NamedPartWriter();

}  // namespace

const VRNUnicodeString& GeometryExtension() {
  static const VRNUnicodeString extension =
      VRNGetEnvValue("VRNStepXML_Writer_Extension").value_or("stp");
  return extension;
}

const VRNUnicodeString& NamedPartWriter() {
  static const VRNUnicodeString name = VRNGetEnvValue("VRNStepXML_Writer_Name").value_or("");
  return name;
}

bool ArePartWriterSettingsSound(const VRNUnicodeString& target) {
  if (SafeFileName(GeometryExtension()) != GeometryExtension()) {
    PutMsgPars({target, GeometryExtension()}, "VRNStepMsg.Exp.stpx.ExtensionNotAName");
    return false;
  }
  if (NamedPartWriter().empty()) return true;
  // Known by what it is, whatever name it was created by.
  const auto writer = VRNInstantiateComponent<VRNIExchangeOutputDocument>(NamedPartWriter());
  if (writer && writer->QueryInterface<VRNStepXMLOutputDocument>()) {
    PutMsgPars({target, NamedPartWriter()}, "VRNStepMsg.Exp.stpx.WriterIsItself");
    return false;
  }
  return true;
}

HRESULT VRNStepXMLOutputDocument::Initialize() {
  mode_ = VRNStepTools::GetAsmForExport();
  no_xml_for_parts_ = VRNGetEnvValue("VRNStepXMLExport_NoXMLForPart").has_value();
  single_part_ = false;
  current_ = 0;
  return S_OK;
}

HRESULT VRNStepXMLOutputDocument::SetConversionOptions(const NamedTexts& options) {
  const HRESULT result = SetOptions(options);
  const VRNStepOptions* const step = VRNStepTools::GetStepOptions();
  if (step && step->writing.shown_only) AppendOption({"ExportHiddenBodiesMode", "False"});
  return result;
}

HRESULT VRNStepXMLOutputDocument::SetLogError(VRNIExchangeLogError_var log) {
  if (log) log_ = std::move(log);
  return S_OK;
}

void VRNStepXMLOutputDocument::ReserveTarget(const VRNUnicodeString& path) {
  target_ = path;
  directory_ = VRNSplitPath(path).directory;
  ReserveNames(mode_ != AssemblyMode::kRootOnly);
}

void VRNStepXMLOutputDocument::ReserveNames(bool written) {
  file_names_ = written ? DistinctFileNames(directory_, XmlPathToWrite) : DistinctFileNames();
  VRNUnicodeString name = VRNSplitPath(target_).FileName();
  file_names_.Reserve(name);
  if (HasExtension(name, "stpxZ")) name.pop_back();
  file_names_.Reserve(name);
  file_names_.Reserve(name + 'Z');
}

void VRNStepXMLOutputDocument::Put(std::string_view key, const VRNUnicodeString& parameter) const {
  if (log_) log_->PutMessage(VRNMsgCatalog::BuildMessage(key, {parameter}));
}

HRESULT VRNStepXMLOutputDocument::Import(const VRNIExchangeInputDocument_var& input) {
  document_ = input ? input->QueryInterface<VRNDocument>() : nullptr;
  const HRESULT result = Translate(input);
  return RootElement() ? result : E_FAIL;
}

HRESULT VRNStepXMLOutputDocument::LoadProductDocument(VRNProduct& product, VRNDocument& geometry,
                                                      const VRNUnicodeString& id) {
  if (NamesNativeFiles()) {
    if (geometry.StorageName().empty()) PutMsgPars({id}, "VRNStepMsg.Exp.UnsavedPart");
    PutReportAsm(AsmItem::kFile, AsmStatus::kGood);
    return S_OK;
  }
  // A product that TranslateProduct will refuse must not take a file.
  if (names_seen_.contains(id)) return S_FALSE;
  // A lone part's file is written in every mode, root-only too.
  if (current_ == 0 && mode_ == AssemblyMode::kRootOnly && product.GetChildren().empty()) {
    ReserveNames(/*written=*/true);
  }
  part_file_of_.emplace(&product, part_files_.size());
  // In place, a part's geometry goes back into the file beside the target that it was read from.
  const VRNUnicodeString ending = PartFileEnding();
  const VRNUnicodeString extension = ending.substr(ending.find('.'));
  const VRNUnicodeString own = FileKeeping::OfRun().BaseWrittenBack(
      geometry.read_from, directory_, extension, XmlPathToWrite, /*below=*/true);
  part_files_.push_back({&geometry, own.empty() ? file_names_.Take(SafeFileName(id), ending)
                                                : file_names_.TakeWrittenBack(own, extension)});
  return S_OK;
}

VRNUnicodeString VRNStepXMLOutputDocument::GeometryReference(VRNProduct& product) const {
  VRNDocument* const geometry = GeometryOf(product);
  if (!geometry) return {};
  if (NamesNativeFiles()) return geometry->StorageName();
  const auto found = part_file_of_.find(&product);
  if (found == part_file_of_.end()) return {};
  const VRNUnicodeString& file = part_files_[found->second].file_name;
  return IsFileThere(file, product) ? file : VRNUnicodeString();
}

VRNUnicodeString VRNStepXMLOutputDocument::GeometryReferenceIn(const VRNStepXMLWriterPS& writer,
                                                               VRNProduct& product) {
  VRNUnicodeString reference = GeometryReference(product);
  const auto found = part_file_of_.find(&product);
  if (reference.empty() && found != part_file_of_.end()) {
    SayLeftOut(writer, product, part_files_[found->second].file_name);
  }
  return reference;
}

bool VRNStepXMLOutputDocument::IsFileThere(const VRNUnicodeString& file_name,
                                           VRNProduct& product) const {
  if (SavesEveryFile()) return true;
  const std::optional<VRNUnicodeString> found = FileFoundFor(VRNMakePath(directory_, file_name));
  if (!found) return false;
  const auto [known, added] = holds_product_.try_emplace(*found);
  if (added) known->second = HoldsProduct(*found, product.GetPartNumber());
  return known->second;
}

void VRNStepXMLOutputDocument::SayLeftOut(const VRNStepXMLWriterPS& writer, VRNProduct& product,
                                          const VRNUnicodeString& file_name) {
  if (!writer.IsActive() || !left_out_.insert(&product).second) return;
  const std::optional<VRNUnicodeString> found = FileFoundFor(VRNMakePath(directory_, file_name));
  PutMsgPars({target_, product.GetPartNumber(), found ? *found : file_name},
             found ? "VRNStepMsg.Exp.RootOnlyOtherFile" : "VRNStepMsg.Exp.RootOnlyWithoutFile");
}

std::shared_ptr<VRNStepXMLWriterPS> VRNStepXMLOutputDocument::NewWriter(
    VRNProduct& product, const VRNUnicodeString& id) {
  auto writer = std::make_shared<VRNStepXMLWriterPS>(log_);
  if (current_ != 0) {
    // In place, the file of a part or sub-assembly goes back into the file that it came from.
    const VRNDocument* document = product.GetDocument();
    const VRNUnicodeString own =
        document && &document->RootProduct() == &product
            ? FileKeeping::OfRun().BaseWrittenBack(document->product_read_from, directory_, ".stpx",
                                                   XmlPathToWrite, /*below=*/false)
            : VRNUnicodeString();
    writer->SetFileName(own.empty() ? file_names_.Take(SafeFileName(id), ".stpx")
                                    : file_names_.TakeWrittenBack(own, ".stpx"));
  } else {
    single_part_ = product.GetChildren().empty();
    std::unordered_set<VRNUnicodeString> seen;
    VRNDisplayAdvController::SetNbParts(CountSteps(product, seen));
  }
  if (SpreadsOverFiles()) {
    writer->SetProduct(&product);
    if (no_xml_for_parts_) {
      // The root's file is the target, which a lone part must fill too.
      const auto part = part_file_of_.find(&product);
      if (current_ != 0 && part != part_file_of_.end()) {
        writer->SetActive(false);
        writer->SetFileName(part_files_[part->second].file_name);
      }
    } else if (mode_ == AssemblyMode::kRootOnly && current_ != 0) {
      writer->SetActive(false);
    }
  }
  return writer;
}

HRESULT VRNStepXMLOutputDocument::TranslateProduct(VRNProduct& product, const VRNUnicodeString& id,
                                                   VRNIDOMElement& element, bool document_root) {
  element = {};
  if (!names_seen_.insert(id).second) {
    Put("VRNStepMsg.Exp.stpx.DuplicatedProduct", id);
    PutReportAsm(AsmItem::kProduct, AsmStatus::kFailed);
    return E_FAIL;
  }
  const bool new_file =
      current_ == 0 || mode_ == AssemblyMode::kNested || (SpreadsOverFiles() && document_root);
  Entry entry{.product = &product, .own_file = new_file};
  AsmItem kind = AsmItem::kProduct;
  if (new_file) {
    entry.writer = NewWriter(product, id);
  } else {
    entry.writer = entries_[current_ - 1].writer;
    entry.geometry_elsewhere = GeometryOf(product) != nullptr;
    if (!entry.geometry_elsewhere) kind = AsmItem::kComponent;
  }
  HRESULT result =
      entry.writer->WriteProduct(product, element, GeometryReferenceIn(*entry.writer, product));
  entries_.push_back(std::move(entry));
  entry_of_element_.emplace(element.Node(), entries_.size() - 1);
  current_ = entries_.size();
  Report(kind, result);
  return Failed(result) ? result : S_OK;
}

VRNIDOMElement VRNStepXMLOutputDocument::ViewInParentFile(Entry& parent, const Entry& child) {
  bool has_contents_here = true;
  if (child.own_file && SpreadsOverFiles()) {
    if (IsFileThere(child.writer->FileName(), *child.product)) {
      VRNIDOMElement view;
      parent.writer->ReferenceSubAssembly(*child.writer, view);
      return view;
    }
    SayLeftOut(*parent.writer, *child.product, child.writer->FileName());
    // What the child holds is reached through its own file alone, its geometry file among it:
    // without that file, this one names none of it.
    has_contents_here = false;
  }
  // A product written into another file, and not the root of its own, or whose own file is not
  // there: this file gets its part too.
  VRNIDOMElement& copy = local_copies_[parent.writer.get()][child.product];
  if (!copy) {
    parent.writer->WriteProduct(*child.product, copy,
                                has_contents_here
                                    ? GeometryReferenceIn(*parent.writer, *child.product)
                                    : VRNUnicodeString());
  }
  return copy;
}

HRESULT VRNStepXMLOutputDocument::TranslateProductInstance(VRNIDOMElement parent,
                                                           VRNIDOMElement child,
                                                           VRNProduct& instance) {
  const auto parent_entry = entry_of_element_.find(parent.Node());
  const auto child_entry = entry_of_element_.find(child.Node());
  if (parent_entry == entry_of_element_.end() || child_entry == entry_of_element_.end()) {
    return E_FAIL;
  }
  Entry& parent_of = entries_[parent_entry->second];
  const Entry& child_of = entries_[child_entry->second];
  // An occurrence of a product that lives in another file, its own XML file or its geometry's.
  const bool other_file = child_of.writer != parent_of.writer;
  const AsmItem kind = other_file || child_of.geometry_elsewhere ? AsmItem::kProductOccurrence
                                                                 : AsmItem::kComponentOccurrence;
  const VRNIDOMElement view = other_file ? ViewInParentFile(parent_of, child_of) : child;
  VRNIDOMElement relationship;
  const HRESULT result =
      view ? parent_of.writer->WriteOccurrence(parent, view, instance, relationship) : S_FALSE;
  current_ = parent_entry->second + 1;
  VRNDisplayAdvController::EndTransferPart();
  Report(kind, result);
  return Failed(result) ? result : S_OK;
}

}  // namespace pelorin

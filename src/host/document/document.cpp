/*
 * Keeps a register of living documents by absolute storage name, and answers questions about
 * document paths. Rename is the one place that adds to the register; SetStoredAt goes through it,
 * and Find reads it. The register holds plain pointers, so it keeps no document alive, and the
 * destructor must take the entry out. A document without a name has no entry.
 */
#include "host/document/document.h"

#include <algorithm>
#include <unordered_map>

#include "host/base/files.h"

namespace pelorin {
namespace {

// Every living document that has a storage name, by that name as an absolute path.
std::unordered_map<VRNUnicodeString, VRNDocument*> named_documents;

VRNUnicodeString Absolute(std::string_view path) { return VRNGetRealPath(path).value_or(""); }

}  // namespace

VRNDocument::VRNDocument(VRNString type)
    : Implements(std::move(type)), root_(New<VRNProduct>(*this, "")) {}

VRNDocument::~VRNDocument() { named_documents.erase(storage_name_); }

void VRNDocument::Rename(std::string_view path) {
  // The old name is given up first, so a document renamed to the name it already has gets it back
  // without a number.
  named_documents.erase(storage_name_);
  storage_name_ = Absolute(path);
  if (storage_name_.empty()) return;
  const PathParts wanted = VRNSplitPath(storage_name_);
  // After a few tries the numbers jump ahead, so that thousands of namesakes stay cheap.
  for (size_t number = 1; !named_documents.emplace(storage_name_, this).second;
       number = std::max(number + 1, number < 16 ? 0 : named_documents.size())) {
    // Built from the wanted parts each time, so numbers do not pile up: a.VRNPart, a_1.VRNPart,
    // a_2.VRNPart. With 5000 names registered, _16 is followed by _5000.
    storage_name_ = Concat(wanted.directory, wanted.name, '_', number, '.', wanted.extension);
  }
}

void VRNDocument::SetStoredAt(std::string_view path) {
  const VRNDocument_var other = VRNDocumentServices::Find(path);
  // The holder must let go before this document can take the exact name; its second Rename then
  // finds the name taken and adds a number.
  if (other) other->Rename("");
  Rename(path);
  if (other && other.get() != this) other->Rename(path);
}

bool VRNDocument::AddProductLink(const VRNDocument_var& document) {
  if (std::ranges::find(links_, document) != links_.end()) return false;
  links_.push_back(document);
  return true;
}

VRNDocument_var VRNDocumentServices::New(std::string_view type) {
  return pelorin::New<VRNDocument>(VRNString(type == "Product" ? kProductType : type));
}

VRNDocument_var VRNDocumentServices::Find(std::string_view path) {
  // A path that cannot be made absolute becomes an empty name, which is never registered, so the
  // result is null.
  const auto found = named_documents.find(Absolute(path));
  return found == named_documents.end() ? nullptr : found->second;
}

std::optional<std::string_view> NativeTypeOf(std::string_view path) {
  for (const std::string_view type : {kProductType, kPartType, kShapeType, kGraphicType}) {
    if (HasExtension(path, type)) return type;
  }
  return std::nullopt;
}

VRNUnicodeString NativePathFor(std::string_view target, std::string_view type) {
  return HasExtension(target, type) ? VRNUnicodeString(target) : WithExtension(target, type);
}

bool IsHostDocumentPath(std::string_view path) {
  return NativeTypeOf(path) || HasExtension(path, "wrl") || HasExtension(path, "tamb");
}

VRNUnicodeString& DocumentSearchFolders() {
  static VRNUnicodeString folders;
  return folders;
}

std::optional<VRNUnicodeString> FindDocumentPath(std::string_view path) {
  const VRNUnicodeString local = WithPlatformSeparators(path);
  const bool is_bare = VRNSplitPath(local).directory.empty();
  // A path with a directory goes round once, with an empty folder; a bare name takes the first
  // folder where the file is readable.
  for (const std::string_view folder :
       is_bare ? Split(DocumentSearchFolders(), ";") : std::vector<std::string_view>(1)) {
    const VRNUnicodeString candidate = VRNMakePath(folder, local);
    if (IsAReadableFile(candidate)) return VRNGetRealPath(candidate);
  }
  return std::nullopt;
}

}  // namespace pelorin

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/native/file_format.h"

namespace pelorin {
namespace {

// Adds the path and the full stop, so reasons come without them: "it contains itself" becomes
// "Cannot open a.x: it contains itself."
[[noreturn]] void Fail(std::string_view path, std::string_view reason) {
  throw VRNError(Concat("Cannot open ", path, ": ", reason, '.'));
}

StoredDocument Read(const VRNUnicodeString& path) {
  const std::string bytes = ReadWholeFile(path);
  try {
    return DecodeNativeFile(bytes);
  } catch (const VRNInterrupted&) {
    throw;  // the file is sound; the user stopped reading it
  } catch (const VRNError& error) {
    Fail(path, error.what());
  }
}

// Loads one file and all that it links to.
class Loader {
 public:
  VRNDocument_var Open(const VRNUnicodeString& path) {
    if (VRNDocument_var living = VRNDocumentServices::Find(path)) return living;
    if (!IsHostDocumentPath(path)) Fail(path, "its extension is not that of a document type");
    FileKeeping::OfRun().NoteRead(path);
    VRNDocument_var document = NativeTypeOf(path) ? Load(path) : StandIn(path);
    document->SetStoredAt(path);
    return document;
  }

 private:
  // The file that is being loaded.
  struct File {
    const VRNUnicodeString& path;
    VRNDocument& document;
    std::vector<VRNIProduct_var> products;
  };

  static VRNDocument_var StandIn(const VRNUnicodeString& path) {
    if (!IsAReadableFile(path)) Fail(path, "there is no such file");
    return VRNDocumentServices::New(HasExtension(path, "wrl") ? "wrl" : "model");
  }

  VRNDocument_var Load(const VRNUnicodeString& path) {
    const VRNUnicodeString identity = CanonicalPath(path);
    // The set holds just the chain of files from the first one opened down to this one, so a path
    // already in it links back to itself. The first file has depth 0, hence the 1 taken off below.
    if (!being_loaded_.insert(identity).second) Fail(path, "it contains itself");
    CheckDepth(path, being_loaded_.size() - 1);
    StoredDocument stored = Read(path);
    if (stored.type != NativeTypeOf(path)) Fail(path, "it holds another type of document");

    // A copy of the pointer, not a reference into loaded_, which may grow and move its elements
    // while links are followed.
    VRNDocument_var document = loaded_.emplace_back(VRNDocumentServices::New(stored.type));
    document->content = std::move(stored.content);
    File file{path, *document};
    for (StoredProduct& row : stored.products) file.products.push_back(Build(row, file));
    document->ReplaceRoot(file.products.back());

    // Sorted first because unique drops only neighbours. Two links to a document that misses x.wrl
    // list it twice here, and one entry stays.
    std::ranges::sort(document->missing_files);
    const auto repeated = std::ranges::unique(document->missing_files);
    document->missing_files.erase(repeated.begin(), repeated.end());
    // Leaves the chain, so that another branch may link to the same file without being taken for a
    // cycle.
    being_loaded_.erase(identity);
    return document;
  }

  VRNIProduct_var Build(StoredProduct& row, File& file) {
    VRNIProduct_var product = built_.emplace_back(New<VRNProduct>(file.document, ""));
    product->Properties() = std::move(row.properties);
    if (!row.shape_path.empty()) product->AttachShape(Follow(row.shape_path, file));
    AddChildren(*product, row.children, file);
    // Only once the children are in place, because Height remembers its first answer for a
    // product.
    CheckDepth(file.path, Height(*product));
    return product;
  }

  void AddChildren(VRNProduct& parent, std::vector<StoredInstance>& rows, File& file) {
    for (StoredInstance& row : rows) {
      StopIfInterruptionAsked();
      VRNProduct* reference = nullptr;
      if (const auto* index = std::get_if<std::uint32_t>(&row.reference)) {
        // A product joins the list after it is built, so a row can use only earlier ones: for the
        // third row the size is 2, and index 2, its own, fails. This rules out cycles within a
        // file.
        if (*index >= file.products.size()) Fail(file.path, "its product structure is malformed");
        reference = file.products[*index].get();
      } else if (const auto* link = std::get_if<VRNUnicodeString>(&row.reference)) {
        const VRNDocument_var linked = Follow(*link, file);
        reference = linked ? &linked->RootProduct() : nullptr;
        // The instance is still added, without a reference, and keeps the path where its file was
        // looked for.
        if (!linked) row.occurrence.reference_path = Resolve(*link, file);
      }
      // The decoder takes every bit pattern as a number, so infinities and NaN can get this far.
      if (!row.occurrence.placement.IsFinite()) Fail(file.path, "a placement is not finite");
      AddChildren(parent.AddInstance(reference, std::move(row.occurrence)), row.own_children, file);
    }
  }

  static VRNUnicodeString Resolve(std::string_view link, const File& file) {
    return VRNGetRealPath(VRNMakePath(VRNSplitPath(file.path).directory, link)).value_or("");
  }

  // Null, and noted in the document, when the file is missing.
  VRNDocument_var Follow(std::string_view link, File& file) {
    VRNListValVRNUnicodeString& missing = file.document.missing_files;
    const VRNUnicodeString path = Resolve(link, file);
    if (!IsAReadableFile(path)) {
      missing.push_back(path);
      return nullptr;
    }
    VRNDocument_var linked = loaded_.emplace_back(Open(path));
    missing.insert(missing.end(), linked->missing_files.begin(), linked->missing_files.end());
    return linked;
  }

  // The number of levels below the product.
  size_t Height(VRNProduct& product) {
    if (const auto known = heights_.find(&product); known != heights_.end()) return known->second;
    size_t height = 0;
    for (const VRNIProduct_var& child : product.GetChildren()) {
      height = std::max(height, 1 + Height(*child));
    }
    return heights_[&product] = height;
  }

  static void CheckDepth(std::string_view path, size_t depth) {
    if (depth > kMaxAssemblyDepth) {
      Fail(path, Concat("its assemblies are nested more than ", kMaxAssemblyDepth, " deep"));
    }
  }

  std::unordered_set<VRNUnicodeString> being_loaded_;
  // These keep alive all that heights_ points to.
  std::vector<VRNDocument_var> loaded_;
  std::vector<VRNIProduct_var> built_;
  // Keyed by address: if a product were freed during the load, a new one in its place would be
  // given the old height.
  std::unordered_map<const VRNProduct*, size_t> heights_;
};

}  // namespace

VRNDocument_var VRNDocumentServices::OpenDocument(std::string_view path) {
  return Loader().Open(VRNUnicodeString(path));
}

}  // namespace pelorin

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/native/file_format.h"

namespace pelorin {
namespace {

// Saves linked documents in one folder, each once, beside whatever is there already: a file that
// the run may not replace keeps its name, unless it already holds the document.
class LinkSaver {
 public:
  explicit LinkSaver(std::string_view folder)
      : folder_(VRNGetRealPath(VRNMakePath(folder, ".")).value_or("")), names_(folder_) {}

  // The main target, when it lies in the folder.
  void Reserve(std::string_view path) {
    const PathParts target = VRNSplitPath(VRNGetRealPath(path).value_or(""));
    if (target.directory == VRNMakePath(folder_, "")) names_.Reserve(target.FileName());
  }
  // The result is the document's new storage name.
  const VRNUnicodeString& Save(VRNDocument& document);
  // For a document that only stands for a file of a foreign format.
  void Copy(VRNDocument& document);

 private:
  // The file's name without its folder and extension.
  static VRNUnicodeString NameOf(const VRNDocument& document);
  void Store(VRNDocument& document, std::string_view bytes, std::string_view extension);
  static bool Write(const VRNUnicodeString& path, std::string_view bytes);

  VRNUnicodeString folder_;
  DistinctFileNames names_;
  std::unordered_set<const VRNDocument*> saved_;
};

// Turns one document into its stored form, saving on the way those that it links to.
class Flattener {
 public:
  Flattener(VRNDocument& document, std::string_view folder, LinkSaver& links)
      : document_(document), folder_(folder), links_(links) {}

  // `name` is that of the file, for the reason why it cannot be written: a document whose file
  // would not open again is not saved.
  std::string Encode(std::string_view name) && {
    try {
      CheckContent(document_.content);
    } catch (const VRNInterrupted&) {
      throw;  // the content is sound; the user stopped measuring it
    } catch (const VRNError& error) {
      throw VRNError(Concat("Cannot save ", name, ": ", error.what(), '.'));
    }
    stored_.type = document_.GetType();
    stored_.content = document_.content;
    Add(document_.RootProduct());
    return EncodeNativeFile(stored_);
  }

 private:
  std::uint32_t Add(VRNProduct& product) {
    if (const auto known = indexes_.find(&product); known != indexes_.end()) return known->second;
    StoredProduct row{.properties = product.Properties(), .children = Children(product)};
    VRNDocument* const shape = product.GetShapeDocument();
    if (shape && shape != &document_) row.shape_path = Link(*shape);
    stored_.products.push_back(std::move(row));
    return indexes_[&product] = stored_.products.size() - 1;
  }

  std::vector<StoredInstance> Children(VRNProduct& parent) {
    std::vector<StoredInstance> rows;
    for (const VRNIProduct_var& child : parent.GetChildren()) {
      StopIfInterruptionAsked();
      StoredInstance& row = rows.emplace_back(StoredInstance{.occurrence = child->GetOccurrence()});
      VRNProduct* const reference = child->GetReferenceProduct();
      if (!reference) continue;
      if (reference->IsRoot()) {
        row.reference = Link(*reference->GetDocument());
      } else {
        row.reference = Add(*reference);
      }
      if (child->GetChildren().data() != reference->GetChildren().data()) {
        row.own_children = Children(*child);
      }
    }
    return rows;
  }

  VRNUnicodeString Link(VRNDocument& linked) {
    const PathParts path = VRNSplitPath(links_.Save(linked));
    return MakeRelativePath(folder_, path.directory) + path.FileName();
  }

  VRNDocument& document_;
  std::string_view folder_;
  LinkSaver& links_;
  StoredDocument stored_;
  std::unordered_map<const VRNProduct*, std::uint32_t> indexes_;
};

bool IsNative(const VRNDocument& document) {
  return NativeTypeOf(Concat('.', document.GetType())).has_value();
}

const VRNUnicodeString& LinkSaver::Save(VRNDocument& document) {
  if (IsNative(document) && saved_.insert(&document).second) {
    const std::string bytes = Flattener(document, folder_, *this)
                                  .Encode(Concat(NameOf(document), '.', document.GetType()));
    Store(document, bytes, document.GetType());
  }
  return document.StorageName();
}

void LinkSaver::Copy(VRNDocument& document) {
  const VRNUnicodeString& path = document.StorageName();
  if (IsAReadableFile(path) && saved_.insert(&document).second) {
    Store(document, ReadWholeFile(path), VRNSplitPath(path).extension);
  }
}

VRNUnicodeString LinkSaver::NameOf(const VRNDocument& document) {
  const VRNUnicodeString name = VRNSplitPath(document.StorageName()).name;
  return SafeFileName(name.empty() ? document.RootProduct().GetPartNumber() : name);
}

void LinkSaver::Store(VRNDocument& document, std::string_view bytes, std::string_view extension) {
  const VRNUnicodeString name = NameOf(document);
  // A file that this command has saved but not yet published is read where it waits. The one
  // found to hold the bytes is remembered, so that it is read once.
  VRNUnicodeString held;
  const auto holds_bytes = [&](const VRNUnicodeString& path) {
    const VRNUnicodeString content = ContentPathOf(path);
    const bool holds = IsAReadableFile(content) && InputFile(content).Size() == bytes.size() &&
                       ReadWholeFile(content) == bytes;
    if (holds) held = path;
    return holds;
  };
  VRNCreateDirectory(folder_);
  for (;;) {
    const VRNUnicodeString path =
        VRNMakePath(folder_, names_.Take(name, Concat('.', extension), holds_bytes));
    if (path == held || holds_bytes(path) || Write(path, bytes)) {
      document.SetStoredAt(path);
      return;
    }
  }
}

// False when the name has been taken since it was handed out: by another process, or by a file
// that this command waits to publish.
bool LinkSaver::Write(const VRNUnicodeString& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  // A link that leads nowhere is there all the same, and the gate tells whether it may be replaced.
  std::error_code error;
  const bool is_there = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (!is_there) return file.CommitIfNew();
  file.Commit();
  return true;
}

void SaveShape(VRNDocument* shape, LinkSaver& links) {
  if (shape && IsNative(*shape)) links.Save(*shape);
  if (shape && !IsNative(*shape)) links.Copy(*shape);
}

void SaveShapesBelow(VRNProduct& product, LinkSaver& links,
                     std::unordered_set<const VRNProduct*>& visited) {
  for (const VRNIProduct_var& child : product.GetChildren()) {
    if (!visited.insert(child.get()).second) continue;
    SaveShape(child->GetShapeDocument(), links);
    SaveShapesBelow(*child, links, visited);
  }
}

}  // namespace

void VRNDocumentServices::SaveAs(VRNDocument& document, std::string_view path,
                                 std::string_view links_folder) {
  OutputFile file(path);  // first, so that nothing is saved beside a target that cannot be written
  const VRNUnicodeString folder = VRNSplitPath(path).directory;
  LinkSaver links(VRNMakePath(folder, links_folder));
  links.Reserve(path);
  file.Write(Flattener(document, folder, links).Encode(path));
  file.Commit();
  document.SetStoredAt(path);
}

void VRNDocumentServices::SaveLinkedParts(VRNDocument& assembly, std::string_view folder) {
  LinkSaver links(folder);
  std::unordered_set<const VRNProduct*> visited;
  SaveShapesBelow(assembly.RootProduct(), links, visited);
}

void VRNDocumentServices::SaveOwnShape(VRNDocument& part, std::string_view folder) {
  LinkSaver links(folder);
  SaveShape(part.RootProduct().GetShapeDocument(), links);
}

}  // namespace pelorin

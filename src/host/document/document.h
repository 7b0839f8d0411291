// Documents, and the services that create, find, load and save them.
#pragma once

#include <memory>
#include <optional>

#include "host/document/product.h"

namespace pelorin {

struct AnnotationSet;
struct ExactPart;
struct MeshTree;

// The native document types, which are also their files' extensions.
constexpr std::string_view kProductType = "VRNProduct";
constexpr std::string_view kPartType = "VRNPart";
constexpr std::string_view kShapeType = "VRNShape";
constexpr std::string_view kGraphicType = "wvr";

// What a document other than an assembly holds. Each piece may be absent, and never changes once
// it is there, so representations share it freely.
struct PartContent {
  std::shared_ptr<const ExactPart> exact;
  std::shared_ptr<const MeshTree> mesh;
  std::shared_ptr<const AnnotationSet> annotations;
  UserProperties user_properties;  // the part's own, beside its product's

  auto Fields() { return std::tie(exact, mesh, annotations, user_properties); }
};

class LifeCycleObject : public virtual VRNBaseUnknown {
 public:
  // Withdraws the object from the session.
  virtual void Remove() = 0;
};

// Its late type is its document type. Every document has a root product.
class VRNDocument final : public Implements<VRNDocument, VRNObject, LifeCycleObject> {
 public:
  explicit VRNDocument(VRNString type);
  ~VRNDocument() override;

  std::string_view GetType() const { return IsA(); }
  bool IsAKindOf(std::string_view type) const override { return type == GetType(); }

  // The path that it has or will have on disk; empty until it is given one.
  const VRNUnicodeString& StorageName() const { return storage_name_; }
  // Gives it that storage name or, when another document has it, the same with a number added:
  // two documents never share a name, because equal names mean one product to the exporters.
  void Rename(std::string_view path);
  // Says that the file at the path holds this document. Another document of that name is renamed.
  void SetStoredAt(std::string_view path);
  void Remove() override { Rename(""); }

  VRNProduct& RootProduct() const { return *root_; }
  // `root` is a reference product of this document.
  void ReplaceRoot(VRNIProduct_var root) { root_ = std::move(root); }

  // Keeps a document that is about to be used in this one. False when it is already kept.
  bool AddProductLink(const VRNDocument_var& document);

  PartContent content;
  // The file that its content was read from, when it was read from one; not stored.
  VRNUnicodeString read_from;
  // The file that its root product was read from, when that is a file of its own, such as a
  // sub-assembly's file or a part's XML file; not stored.
  VRNUnicodeString product_read_from;
  // The files that it, or a document below it, links to and that were not found on loading.
  VRNListValVRNUnicodeString missing_files;
  // The files that it was read from whole, when an assembly that refers to them led to it: the
  // file of a sub-assembly or part, and the file that this one refers to in turn for its whole
  // content. Empty for any other document, such as a part held in its assembly's file. Another
  // reading of one of these files is this same document.
  VRNListValVRNUnicodeString read_whole_from;

 private:
  std::vector<VRNDocument_var> links_;
  VRNUnicodeString storage_name_;
  VRNIProduct_var root_;
};

// A document lives as long as it is referred to; the services keep none alive.
struct VRNDocumentServices {
  // "Product" is another name for "VRNProduct".
  static VRNDocument_var New(std::string_view type);

  // The living document of that storage name, saved or not; null when there is none.
  static VRNDocument_var Find(std::string_view path);

  // The living document of that name, else the file, loaded. A native file comes with the
  // documents it links to; an instance whose file is missing stays without a reference product. A
  // "wrl" or "tamb" file gives an empty "wrl" or "model" document that stands for it. Throws
  // VRNError.
  static VRNDocument_var OpenDocument(std::string_view path);

  // Saves a native document under the path, which becomes its storage name. The documents it links
  // to are saved beside it, or in that sub-folder, in the manner of SaveLinkedParts. Throws
  // VRNError.
  static void SaveAs(VRNDocument& document, std::string_view path,
                     std::string_view links_folder = {});

  // Saves in the folder each document with geometry that the assembly uses, and renames it so. A
  // file with other content is never replaced: the document takes the next free name.
  static void SaveLinkedParts(VRNDocument& assembly, std::string_view folder);

  // Saves in the folder, in the same manner, the document that holds a lone part's own shape.
  static void SaveOwnShape(VRNDocument& part, std::string_view folder);
};

// The native type that the path's extension names, in any case.
std::optional<std::string_view> NativeTypeOf(std::string_view path);
// The file that a native document of that type is saved in for the target: the target itself when
// its extension names the type, in whatever case the user wrote it, else the target renamed.
VRNUnicodeString NativePathFor(std::string_view target, std::string_view type);
// Whether the extension is that of a file which OpenDocument loads.
bool IsHostDocumentPath(std::string_view path);

// Where a file is sought that is known only by its name; ";" stands between folders.
VRNUnicodeString& DocumentSearchFolders();

// The readable file that a reference names, with either separator; nothing when there is none. A
// bare name is sought in DocumentSearchFolders(), never in the folder that we happen to run in.
std::optional<VRNUnicodeString> FindDocumentPath(std::string_view path);

}  // namespace pelorin

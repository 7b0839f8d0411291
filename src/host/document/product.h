// The product structure. A reference product is shared; each use of it is an instance.
#pragma once

#include <optional>
#include <span>

#include "host/base/object.h"
#include "host/document/attributes.h"
#include "host/math/transformation.h"

namespace pelorin {

class VRNDocument;
class VRNProduct;
using VRNDocument_var = Var<VRNDocument>;
using VRNIProduct_var = Var<VRNProduct>;

// Whatever builds a structure from outside data refuses a deeper one, and one with a cycle, so
// that everything else may walk a structure by recursion.
constexpr int kMaxAssemblyDepth = 500;

// What all instances of a product have in common.
struct ProductProperties {
  VRNUnicodeString part_number;
  VRNUnicodeString name;
  VRNUnicodeString description;
  VRNUnicodeString definition_id;
  VRNUnicodeString version;
  ProductSource source = ProductSource::kUnknown;
  UserProperties user_properties;
  ManagementData management;

  auto Fields() {
    return std::tie(part_number, name, description, definition_id, version, source, user_properties,
                    management);
  }
};

// What is one instance's own.
struct Occurrence {
  VRNUnicodeString name;
  VRNUnicodeString description;
  VRNMathTransformation placement;  // in the parent, in mm
  std::optional<Colour> colour;
  bool shown = true;
  bool flexible = false;
  // The file of an instance whose reference product could not be loaded.
  VRNUnicodeString reference_path;
  UserProperties user_properties;
  ManagementData management;

  auto Fields() {
    return std::tie(name, description, placement, colour, shown, flexible, reference_path,
                    user_properties, management);
  }
};

// A reference product or an instance; its late type is "Product". It is valid while its document
// lives, and it keeps alive the other documents that it links to.
class VRNProduct final : public Implements<VRNProduct, VRNObject> {
 public:
  // A reference product in the document: an inner component, unless it becomes the root.
  VRNProduct(VRNDocument& document, VRNUnicodeString part_number);

  // The document that holds it; for an instance, its parent's.
  VRNDocument* GetDocument() const { return document_; }
  bool IsInstance() const { return occurrence_ != nullptr; }
  bool IsRoot() const;
  // Itself for a reference product; null for an instance whose file could not be loaded.
  VRNProduct* GetReferenceProduct();

  // For an instance, these four answer as its reference product does.
  ProductProperties& Properties();
  const VRNUnicodeString& GetPartNumber() { return Properties().part_number; }
  // The instances in it, in order. Only a flexible instance can have children of its own.
  std::span<const VRNIProduct_var> GetChildren();
  // The document with its geometry: a part's own, or an attached one; null when it has none.
  VRNDocument* GetShapeDocument();

  // For instances only.
  Occurrence& GetOccurrence() { return *occurrence_; }

  // Appends an instance of `reference`, which may be null, and gives it.
  VRNProduct& AddInstance(VRNProduct* reference, Occurrence occurrence = {});
  // Gives it the geometry of a "wvr", "wrl", "VRNShape" or "model" document.
  void AttachShape(VRNDocument_var shape) { shape_ = std::move(shape); }

  // The file that was to give a reference product its content and could not be read, when it
  // stands in for that content; else empty. For an instance whose file is missing, that file.
  const VRNUnicodeString& MissingFile() const;
  void SetMissingFile(VRNUnicodeString path) { missing_file_ = std::move(path); }

 private:
  VRNProduct& Shared() { return reference_ ? *reference_ : *this; }

  VRNDocument* document_;
  ProductProperties properties_;
  std::vector<VRNIProduct_var> children_;
  VRNDocument_var shape_;
  VRNUnicodeString missing_file_;

  std::unique_ptr<Occurrence> occurrence_;
  VRNDocument_var reference_document_;  // when it is not document_
  VRNIProduct_var reference_;
};

}  // namespace pelorin

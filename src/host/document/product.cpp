/*
 * Lets an instance answer with what its reference product holds. Shared() gives the reference, or
 * the product itself when there is none, and the lookups of properties, children and shape go
 * through it. AddInstance sets the link that they follow.
 */
#include "host/document/product.h"

#include "host/document/document.h"

namespace pelorin {

VRNProduct::VRNProduct(VRNDocument& document, VRNUnicodeString part_number)
    : Implements("Product"), document_(&document) {
  properties_.part_number = std::move(part_number);
}

bool VRNProduct::IsRoot() const { return &document_->RootProduct() == this; }

VRNProduct* VRNProduct::GetReferenceProduct() { return IsInstance() ? reference_.get() : this; }

ProductProperties& VRNProduct::Properties() { return Shared().properties_; }

const VRNUnicodeString& VRNProduct::MissingFile() const {
  if (!IsInstance()) return missing_file_;
  // A loaded reference may itself stand in for an unread file, so it is asked first.
  return reference_ ? reference_->MissingFile() : occurrence_->reference_path;
}

std::span<const VRNIProduct_var> VRNProduct::GetChildren() {
  // An instance without children of its own gives its reference's vector itself, so both spans
  // start at one address.
  return children_.empty() ? Shared().children_ : children_;
}

VRNDocument* VRNProduct::GetShapeDocument() {
  const VRNProduct& product = Shared();
  if (product.shape_) return product.shape_.get();
  const bool is_a_part = product.IsRoot() && product.document_->GetType() != kProductType;
  return is_a_part ? product.document_ : nullptr;
}

VRNProduct& VRNProduct::AddInstance(VRNProduct* reference, Occurrence occurrence) {
  VRNProduct& instance = *children_.emplace_back(New<VRNProduct>(*document_, ""));
  instance.occurrence_ = std::make_unique<Occurrence>(std::move(occurrence));
  instance.reference_ = reference;
  // The reference is valid only while its document lives, so the instance holds that document.
  if (reference && reference->document_ != document_) {
    instance.reference_document_ = reference->document_;
  }
  return instance;
}

}  // namespace pelorin

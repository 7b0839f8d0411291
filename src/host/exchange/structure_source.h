// What the structure translator asks of a module's products and occurrences, as the host's values.
#pragma once

#include <optional>

#include "host/exchange/interfaces.h"
#include "host/exchange/validation_properties.h"

namespace pelorin {

class SourceProduct {
 public:
  // Resolves its file, as must be done before anything else is asked of a product.
  explicit SourceProduct(VRNIExchangeProduct_var product);

  const VRNUnicodeString& Id() const { return identification_.identifier; }
  const VRNUnicodeString& Version() const { return identification_.version; }
  // 0 when it has none. Several products may have the same.
  unsigned Number() const { return number_; }
  // The file that holds its geometry or its structure; empty when that is the file it stands in.
  const VRNUnicodeString& Path() const { return path_; }
  bool IsFileMissing() const { return is_file_missing_; }

  std::vector<VRNIExchangeProductInstance_var> Instances() const;
  // Null when it has none. What goes wrong in opening it is a defect of the import, no failure.
  VRNIExchangeInputDocument_var OpenDocument() const;
  std::optional<AssemblyProperties> StatedAssemblyProperties() const;

  // Gives the product its identification and attributes. Those of its part go to `part`, when there
  // is one. The attributes may come from its document, which must not be closed yet.
  void Describe(ProductProperties& product, UserProperties* part = nullptr) const;

 private:
  VRNIExchangeProduct_var product_;
  ProductIdentification identification_;
  unsigned number_ = 0;
  VRNUnicodeString path_;
  bool is_file_missing_ = false;
};

// Adds what a part's input document knows of itself as a managed document.
void AddHeaderInfo(VRNIExchangeInputDocument& document, NamedTexts& attributes);

// An occurrence without a usable placement lies at its parent's origin, and the user is told.
Occurrence ReadOccurrence(VRNIExchangeProductInstance& instance, const SourceProduct& parent);

// Whether a reader added the occurrence to carry the geometry that the parent holds itself. It
// asks the reader, as a name tells nothing: a file may hold a child named like such a carrier.
bool CarriesOwnShape(VRNIExchangeProductInstance& instance);

}  // namespace pelorin

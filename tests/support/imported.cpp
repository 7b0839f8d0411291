/*
 * Opens a file as a document and gives its tree and the messages told meanwhile in short forms
 * that tests can compare.
 */
#include "support/imported.h"

#include "host/step/commands.h"
#include "support/test_files.h"

namespace pelorin {

// The journal is declared before the document, so it already exists when OpenFile runs.
Imported::Imported(const std::string& path) : document(OpenFile(path)) {}

Imported::Imported(const StepBuilder& file) : Imported(Scratch().Write("model.stp", file.Text())) {}

std::string Imported::Tree() const { return document ? TreeOf(document->RootProduct()) : ""; }

// The indexes count from zero at each level; an empty list gives the root.
VRNProduct& Imported::Instance(std::initializer_list<size_t> indexes) const {
  VRNProduct* product = &document->RootProduct();
  for (const size_t index : indexes) {
    if (index >= product->GetChildren().size()) throw VRNError("No such instance in " + Tree());
    product = product->GetChildren()[index].get();
  }
  return *product;
}

std::vector<std::string> Imported::Said() const {
  std::vector<std::string> said;
  for (const Message& message : journal.messages) {
    if (message.severity == Severity::kInformation) continue;
    // A key "A.B.NoUnit" gives "NoUnit". Without a dot, rfind gives npos, and npos + 1 is 0, so
    // the whole key is kept.
    said.push_back(message.key.empty() ? message.text
                                       : message.key.substr(message.key.rfind('.') + 1));
  }
  return said;
}

std::string TreeOf(VRNProduct& product) {
  std::string children;
  for (const VRNIProduct_var& child : product.GetChildren()) children += ',' + TreeOf(*child);
  return product.GetPartNumber() + (children.empty() ? "" : '(' + children.substr(1) + ')');
}

}  // namespace pelorin

/*
 * Keeps the products and occurrences of an export, and links each occurrence to its parent as it
 * is added. Names are recorded along with the products, so FreeName can only avoid those already
 * added.
 */
#include "translator/export/structure/export_tables.h"

#include "host/base/trace.h"
#include "host/sdai/instance.h"

namespace pelorin {
namespace {

constexpr int kDumpLevel = 3;

}  // namespace

VRNAsmStpProd& ExportTables::AddProduct(VRNAsmStpProd product) {
  // Taken before the row is added, so it equals the index: the root has 0.
  product.row = products_.size();
  names_.insert(product.name);
  return products_.emplace_back(std::move(product));
}

void ExportTables::AddNode(VRNAsmStpNode node) {
  // The parent keeps this address. A deque leaves its elements in place when it grows at the end;
  // a vector would not.
  const VRNAsmStpNode& added = nodes_.emplace_back(node);
  added.parent->children.push_back(&added);
}

// Reserves nothing: the name counts as used only after AddProduct. The last suffix is remembered
// per name, so after "Bolt_1" the search goes on at "Bolt_2" without trying 1 again.
VRNUnicodeString ExportTables::FreeName(const VRNUnicodeString& name) {
  VRNUnicodeString candidate = name;
  while (IsNameUsed(candidate)) candidate = Concat(name, '_', ++last_suffix_[name]);
  return candidate;
}

void ExportTables::TraceProducts() const {
  if (!StepTrace().IsOn(kDumpLevel)) return;
  Trace(kDumpLevel, "\nNombre de produits:", products_.size(), '\n');
  for (const VRNAsmStpProd& product : products_) {
    Trace(kDumpLevel, product.row, ": Name : ", product.name,
          " -IsAPart=", static_cast<int>(product.source.part),
          " -IsAComponent=", product.is_a_component, " -Flag=", product.flag, " -\n");
  }
}

void ExportTables::TraceNodes() const {
  if (!StepTrace().IsOn(kDumpLevel)) return;
  Trace(kDumpLevel, "\nNombre de NAUO:", nodes_.size(), '\n');
  for (const VRNAsmStpNode& node : nodes_) {
    Trace(kDumpLevel, "name : ", node.occurrence->name,
          " -PDS=", node.instances.shape->GetInstanceLabel(),
          " -AP23D=", node.instances.origin->GetInstanceLabel(), " -IsVisible : ", node.is_visible,
          " -Rang_pere : ", node.parent->row, " -Rang_fils : ", node.child->row, " -");
    if (const std::optional<Colour>& colour = node.colour) {
      // Components run from 0 to 1, so 0.2 is shown as 51.
      const auto byte = [](double component) { return FormatFixed(component * 255, 0); };
      Trace(kDumpLevel, "Couleur(", byte(colour->red), ',', byte(colour->green), ',',
            byte(colour->blue), ") -");
    }
    Trace(kDumpLevel, '\n');
  }
}

}  // namespace pelorin

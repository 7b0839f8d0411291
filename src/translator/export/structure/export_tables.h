// The products and occurrences that an export has met. Rows keep their addresses.
#pragma once

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "host/exchange/validation_properties.h"
#include "translator/export/structure/occurrences.h"
#include "translator/export/structure/shape_source.h"

namespace pelorin {

struct VRNAsmStpNode;

struct VRNAsmStpProd {
  // A reference product; the instance itself when that is flexible, light or not loaded.
  VRNIProduct_var product;
  VRNUnicodeString name;  // unique in the export
  ShapeSource source;
  bool is_a_component = false;  // an assembly that is defined inside another's document
  // Valid while the model that it was last written to is open.
  ProductInstances instances;
  // Which of the nested files that was, counted from 1.
  int flag = 0;
  VRNDXGvp gvp;
  VRNUnicodeString ref_file;  // see ExportRun::FileOf
  std::vector<const VRNAsmStpNode*> children;
  size_t row = 0;

  bool IsAPart() const { return source.part != PartKind::kNone; }
};

struct VRNAsmStpNode {
  VRNAsmStpProd* parent = nullptr;
  VRNAsmStpProd* child = nullptr;
  const Occurrence* occurrence = nullptr;
  OccurrenceInstances instances;
  std::optional<Colour> colour;
  bool is_visible = true;
  VRNDXGvp gvp;
};

class ExportTables {
 public:
  // The first row is the root's.
  VRNAsmStpProd& AddProduct(VRNAsmStpProd product);
  void AddNode(VRNAsmStpNode node);

  bool IsNameUsed(const VRNUnicodeString& name) const { return names_.contains(name); }
  // The name itself when no product has it, else the first free of "<name>_1", "<name>_2"...
  VRNUnicodeString FreeName(const VRNUnicodeString& name);

  std::deque<VRNAsmStpProd>& Products() { return products_; }
  // An occurrence comes after all the occurrences inside its child.
  std::deque<VRNAsmStpNode>& Nodes() { return nodes_; }

  void TraceProducts() const;
  // Only while the model that the walk wrote is open.
  void TraceNodes() const;

 private:
  std::deque<VRNAsmStpProd> products_;
  std::deque<VRNAsmStpNode> nodes_;
  std::unordered_set<VRNUnicodeString> names_;
  std::unordered_map<VRNUnicodeString, int> last_suffix_;
};

}  // namespace pelorin

// Reads where one product is placed in another.
#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "translator/import/reader/records.h"
#include "translator/import/reader/shape_index.h"

namespace pelorin {

// By product definition.
using ProductRanks = std::unordered_map<const SdaiAppInstance*, int>;

// How a reader words the traces of its search for swapped representations and items.
struct InversionTraces {
  std::string_view representation_not_found;
  std::string_view representations_swapped;
  std::string_view item_not_found;
  std::string_view items_swapped;
};

// Reads the occurrences that context-dependent shape representations place. Writers disagree on
// which representation and which item is the child's, so both are found out, not assumed.
class OccurrenceReader {
 public:
  OccurrenceReader(const ShapeIndex& shapes, const ProductRanks& ranks, InversionTraces traces)
      : shapes_(shapes), ranks_(ranks), traces_(traces) {}

  // Adds a node for each to the tables, and tells the user of what it cannot read. False when an
  // occurrence is so damaged that the structure cannot be trusted.
  bool CreeTableNodes(const SdaiModel& model, ProductTables& tables);

 private:
  // Who is placed in whom, under which name.
  std::optional<VRNStpAsmNode> ReadUsage(SdaiAppInstance& cdsr) const;
  bool ReadRepresentations(VRNStpAsmNode& node) const;
  bool ReadPlacement(VRNStpAsmNode& node);
  // Whether the child's frame is the transformation's second item.
  bool TestInversion(const VRNStpAsmNode& node);
  bool BelongsToAnother(const SdaiAppInstance* representation, const SdaiAppInstance* definition,
                        int rank) const;
  int RankOf(const SdaiAppInstance* definition) const;

  const ShapeIndex& shapes_;
  const ProductRanks& ranks_;
  InversionTraces traces_;
  std::unordered_map<const SdaiAppInstance*, std::unordered_set<const SdaiAppInstance*>> items_;
};

// The frame, in mm, of an axis placement among the items of the representation. An absent
// direction takes the standard's default; nothing when a stated one, or the origin, is unusable.
std::optional<VRNMathTransformation> RecupereRepere(const SdaiAppInstance* placement,
                                                    const SdaiAppInstance* representation);

// Sets the placement that lays the child's frame on the parent's. A frame that is missing counts
// as the identity, and the user is told with that message.
void PlaceByFrames(VRNStpAsmNode& node, const std::optional<VRNMathTransformation>& in_parent,
                   const std::optional<VRNMathTransformation>& in_child, std::string_view key,
                   const VRNUnicodeString& subject);

}  // namespace pelorin

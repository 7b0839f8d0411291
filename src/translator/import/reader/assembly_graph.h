// The shape of the graph that occurrences make of products.
#pragma once

#include <vector>

#include "translator/import/reader/records.h"

namespace pelorin {

struct AssemblyGraph {
  // The nodes that close a cycle. Without them there is none.
  std::vector<int> closing_nodes;
  // Every rank, each after those of its children.
  std::vector<int> bottom_up;
  // The occurrences on the longest way down.
  int depth = 0;
};

// Walks all products once, from the roots first. It does not recurse, so any depth will do.
AssemblyGraph WalkAssembly(const ProductTables& tables);

// Tells the user of each cycle.
void ReportCycles(const ProductTables& tables, const AssemblyGraph& graph);

}  // namespace pelorin

/*
 * Walks the products depth-first with a stack of its own, and records the cycle-closing nodes, a
 * children-first order and the greatest depth. A node that leads to a product still on the current
 * path closes a cycle; one that leads to a finished product merely passes its height up. Walks
 * from the roots come first, and the marks shared between them keep a product from being entered
 * twice.
 */
#include "translator/import/reader/assembly_graph.h"

#include <algorithm>

#include "host/exchange/messages.h"
#include "host/exchange/report.h"

namespace pelorin {
namespace {

class Walk {
 public:
  explicit Walk(const ProductTables& tables)
      : tables_(tables), marks_(tables.Products.size()), heights_(tables.Products.size()) {}

  void From(int root) {
    if (marks_[root] == Mark::kUnseen) Enter(root);
    while (!path_.empty()) {
      // Enter may reallocate path_ and leave this reference dangling, so step must not be used
      // after the child has been looked up.
      Step& step = path_.back();
      if (step.children_left == 0) {
        Leave();
        continue;
      }
      const int node = tables_.Products[step.rank].ChildNodes[--step.children_left];
      const int child = tables_.Nodes[node].Rang_fils;
      if (marks_[child] == Mark::kUnseen) {
        Enter(child);
      } else if (marks_[child] == Mark::kOnPath) {
        graph.closing_nodes.push_back(node);
      } else {
        RaiseAbove(child);
      }
    }
  }

  AssemblyGraph graph;

 private:
  enum class Mark : std::uint8_t { kUnseen, kOnPath, kFinished };
  struct Step {
    int rank;
    size_t children_left;
  };

  void Enter(int rank) {
    marks_[rank] = Mark::kOnPath;
    path_.push_back({rank, tables_.Products[rank].ChildNodes.size()});
  }

  // The pop comes before RaiseAbove, which takes the new top as the parent. For root-A-B and
  // root-B the heights are 0 for B, 1 for A and 2 for the root, so depth is 2.
  void Leave() {
    const int rank = path_.back().rank;
    path_.pop_back();
    marks_[rank] = Mark::kFinished;
    graph.bottom_up.push_back(rank);
    graph.depth = std::max(graph.depth, heights_[rank]);
    if (!path_.empty()) RaiseAbove(rank);
  }

  void RaiseAbove(int child) {
    int& height = heights_[path_.back().rank];
    height = std::max(height, heights_[child] + 1);
  }

  const ProductTables& tables_;
  std::vector<Mark> marks_;
  std::vector<int> heights_;
  std::vector<Step> path_;
};

}  // namespace

AssemblyGraph WalkAssembly(const ProductTables& tables) {
  Walk walk(tables);
  const int count = static_cast<int>(tables.Products.size());
  for (int rank = count - 1; rank >= 0; --rank) {
    if (!tables.Products[rank].isAChild) walk.From(rank);
  }
  // What is left lies on a cycle that no root reaches, or below one.
  for (int rank = 0; rank < count; ++rank) walk.From(rank);
  // A member of a local object is not moved implicitly on return; without std::move the vectors
  // would be copied.
  return std::move(walk.graph);
}

void ReportCycles(const ProductTables& tables, const AssemblyGraph& graph) {
  for (const int index : graph.closing_nodes) {
    const VRNStpAsmNode& node = tables.Nodes[index];
    PutMsgPars({tables.Products[node.Rang_fils].Name, tables.Products[node.Rang_pere].Name},
               "VRNStepMsg.Imp.AssemblyCycle");
    PutReportAsm(AsmItem::kProduct, AsmStatus::kFailed, 1);
  }
}

}  // namespace pelorin

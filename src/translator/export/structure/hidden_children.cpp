/*
 * Surveys a product tree before it is written and records, per reference product, the positions of
 * children that the filter leaves out. TestVisiProduct fills the records recursively; IsHidden and
 * the part count are meaningful only after it has run.
 */
#include "translator/export/structure/hidden_children.h"

#include "host/base/trace.h"
#include "host/step/options.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

constexpr std::string_view kTracePrefix = "<I> VRNAsmToStpMonitor::TestVisiProduct Produit ";

bool IsFilteredOut(VRNProduct& child) {
  return VRNStepOptions::InForce().writing.shown_only && !child.GetOccurrence().shown;
}

}  // namespace

void VisibilityRecords::TestVisiProduct(VRNProduct& product) {
  const auto [entry, is_new] =
      records_.try_emplace(product.GetReferenceProduct(), Record{.number = records_.size()});
  // This reference stays valid while the recursion adds records, because an unordered_map does not
  // move its elements when it grows.
  Record& record = entry->second;
  Trace(3, kTracePrefix, record.number, '\n');

  const std::span<const VRNIProduct_var> children = product.GetChildren();
  if (children.empty() || !surveyed_lists_.insert(children.data()).second) return;
  for (size_t position = 0; position < children.size(); ++position) {
    VRNProduct& child = *children[position];
    if (IsFilteredOut(child)) {
      // Only the first survey may hide a position; later ones can only show it again. If the first
      // hides 0 and 2 and another shows 2, only 0 stays hidden.
      if (is_new) record.hidden.insert(position);
      continue;
    }
    record.hidden.erase(position);
    if (IsLightObject(child)) {
      ++light_objects_;
    } else {
      TestVisiProduct(child);
    }
  }
  record.TraceState();
}

bool VisibilityRecords::IsHidden(VRNProduct& parent, size_t position) const {
  const auto entry = records_.find(parent.GetReferenceProduct());
  return entry != records_.end() && entry->second.hidden.contains(position);
}

void VisibilityRecords::Record::TraceState() const {
  if (hidden.empty()) Trace(3, kTracePrefix, number, " visible\n");
  for (const size_t position : hidden) {
    Trace(3, kTracePrefix, number, " - Sous produit rang ", position + 1, " invisible\n");
  }
}

}  // namespace pelorin

#pragma once

#include <unordered_map>

#include "host/sdai/sdai.h"

namespace pelorin {

// Where a style holds.
struct StyleScope {
  // False for one that holds where the host cannot say: deep in a sub-assembly, or in one view.
  bool carried = true;
  // Null for a style that is its item's own, wherever the item stands.
  const SdaiAppInstance* occurrence = nullptr;

  bool IsItemsOwn() const { return carried && !occurrence; }
};

// Finds the occurrence that a style's context stands for: the representation of its shape, the
// relationship that places it, its mapped item, or the occurrence itself.
class StyleScopes {
 public:
  explicit StyleScopes(const SdaiModel& model);

  // Of an assignment as the styled item, which may be null, uses it.
  StyleScope Of(const SdaiAppInstance* styled_item, const SdaiAppInstance& assignment) const;

 private:
  const SdaiAppInstance* UsageOf(const SdaiAppInstance* context) const;
  StyleScope OfPath(SdaiInstanceRange contexts) const;

  std::unordered_map<const SdaiAppInstance*, const SdaiAppInstance*> usages_;
};

}  // namespace pelorin

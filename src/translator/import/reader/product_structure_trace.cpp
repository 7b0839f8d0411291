#include "translator/import/reader/product_structure_trace.h"

#include <forward_list>

namespace pelorin {
namespace {

VRNTrace* kept_trace = nullptr;

}  // namespace

VRNTrace* GetStepPSTrace() {
  static std::forward_list<VRNTrace> own;  // a caller may still hold one that was replaced
  if (!kept_trace) kept_trace = &own.emplace_front("StepPSTrace", "*** StepPSTrace ***");
  return kept_trace;
}

void SetStepPSTrace(VRNTrace* trace) { kept_trace = trace; }

}  // namespace pelorin

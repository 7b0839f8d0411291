#include "host/base/interruption.h"

#include <atomic>

namespace pelorin {
namespace {

std::atomic<bool> interruption_asked = false;
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");

}  // namespace

bool IsInterruptionAsked() { return interruption_asked.load(std::memory_order_relaxed); }

void SetInterruptionAsked(bool asked) {
  interruption_asked.store(asked, std::memory_order_relaxed);
}

void StopIfInterruptionAsked() {
  if (IsInterruptionAsked()) throw VRNInterrupted();
}

}  // namespace pelorin

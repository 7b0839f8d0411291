#include "host/base/interruption.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace pelorin {
namespace {

std::atomic<bool> interruption_asked = false;
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
bool objects_left_when_interrupted = false;

}  // namespace

bool IsInterruptionAsked() { return interruption_asked.load(std::memory_order_relaxed); }

void SetInterruptionAsked(bool asked) {
  interruption_asked.store(asked, std::memory_order_relaxed);
}

void StopIfInterruptionAsked() {
  if (IsInterruptionAsked()) throw VRNInterrupted();
}

void LeaveObjectsWhenInterrupted() { objects_left_when_interrupted = true; }

bool AreObjectsLeft() { return objects_left_when_interrupted && IsInterruptionAsked(); }

void LeaveIfObjectsLeft(std::shared_ptr<const void> shared) {
  if (!shared || !AreObjectsLeft()) return;
  static std::mutex lock;
  static auto* const left = new std::vector<std::shared_ptr<const void>>;  // never freed
  const std::scoped_lock locked(lock);
  left->push_back(std::move(shared));
}

}  // namespace pelorin

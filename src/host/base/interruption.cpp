/*
 * Keeps the process-wide request to stop, which a signal handler may set and working loops poll.
 * SetInterruptionAsked stores the time before the flag; StopIfInterruptionAsked reads the flag
 * first, then weighs that time against the grace before it throws. The same flag, once leaving
 * objects is switched on, decides whether what is released is freed or left.
 */
#include "host/base/interruption.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace pelorin {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> interruption_asked = false;
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
// When it was asked, in the ticks of the steady clock, which a signal handler may read.
std::atomic<Clock::rep> asked_at = 0;
static_assert(std::atomic<Clock::rep>::is_always_lock_free, "a signal handler sets it");
std::optional<Clock::duration> grace;
bool objects_left_when_interrupted = false;

}  // namespace

bool IsInterruptionAsked() { return interruption_asked.load(std::memory_order_relaxed); }

void SetInterruptionAsked(bool asked) {
  // Asking again while a request stands moves this time, and with it the end of a grace.
  if (asked) asked_at.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  interruption_asked.store(asked, std::memory_order_relaxed);
}

void StopIfInterruptionAsked() {
  if (!IsInterruptionAsked()) return;
  const Clock::time_point asked{Clock::duration(asked_at.load(std::memory_order_relaxed))};
  // With a grace of 500 ms and a request at 10.0 s, polls return until 10.5 s and throw from then
  // on.
  if (grace && Clock::now() < asked + *grace) return;
  throw VRNInterrupted();
}

InterruptionGrace::InterruptionGrace(std::chrono::milliseconds given) { grace = given; }

InterruptionGrace::~InterruptionGrace() { grace.reset(); }

void LeaveObjectsWhenInterrupted() { objects_left_when_interrupted = true; }

bool AreObjectsLeft() { return objects_left_when_interrupted && IsInterruptionAsked(); }

void LeaveIfObjectsLeft(std::shared_ptr<const void> shared) {
  if (!shared || !AreObjectsLeft()) return;
  static std::mutex lock;
  // A static vector would be destroyed at exit and free the trees after all; through a pointer it
  // is not.
  static auto* const left = new std::vector<std::shared_ptr<const void>>;  // never freed
  const std::scoped_lock locked(lock);
  left->push_back(std::move(shared));
}

}  // namespace pelorin

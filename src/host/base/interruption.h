// Whether the user has asked the running command to stop.
#pragma once

#include <chrono>
#include <memory>

#include "host/base/errors.h"

namespace pelorin {

// Every loop whose length the input sets polls this often enough to stop within a second.
bool IsInterruptionAsked();
// Safe from any thread, and in a signal handler.
void SetInterruptionAsked(bool asked);

// Ends the work that a loop does when the user asks it to stop. Those who say host errors keep
// silent about it: the command says once that it was interrupted.
class VRNInterrupted : public VRNError {
 public:
  VRNInterrupted() : VRNError("Interrupted.") {}
  using VRNError::VRNError;
};

// Throws VRNInterrupted once the user has asked to stop, or, while an InterruptionGrace lives,
// once its grace after the asking has passed.
void StopIfInterruptionAsked();

// Lets a short piece of work that the clean-up after an interruption needs go on for a while after
// the user asked to stop, so that the command still stops within a second. One at a time.
class [[nodiscard]] InterruptionGrace {
 public:
  explicit InterruptionGrace(std::chrono::milliseconds grace);
  InterruptionGrace(const InterruptionGrace&) = delete;
  InterruptionGrace& operator=(const InterruptionGrace&) = delete;
  ~InterruptionGrace();
};

// For a host whose process ends once its command has stopped for the user. From the moment that
// the user asks to stop, the counted objects that the command lets go are left for the end of the
// process, which takes their memory back at once, where freeing a large model piece by piece takes
// seconds. Their destructors do not run: the host removes the files that they would have removed
// with RemoveLeftoverFiles. To be called before the command starts.
void LeaveObjectsWhenInterrupted();
// Whether a counted object that is let go now is left so.
bool AreObjectsLeft();
// Keeps what is shared from being freed with its last holder, when objects are left: for the
// large trees that are not counted objects.
void LeaveIfObjectsLeft(std::shared_ptr<const void> shared);

}  // namespace pelorin

// Whether the user has asked the running command to stop.
#pragma once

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

// Throws VRNInterrupted once the user has asked to stop.
void StopIfInterruptionAsked();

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

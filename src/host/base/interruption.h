// Whether the user has asked the running command to stop.
#pragma once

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

}  // namespace pelorin

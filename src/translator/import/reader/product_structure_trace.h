// The channel "StepPSTrace", which the module keeps for the host's other modules.
#pragma once

#include "host/base/trace.h"

namespace pelorin {

// Never null.
VRNTrace* GetStepPSTrace();
// The channel is borrowed. Null asks for a new one of the module's own.
void SetStepPSTrace(VRNTrace* trace);

}  // namespace pelorin

/*
 * Gives freed heap memory back with malloc_trim, unless a stop was asked.
 */
#include "host/base/memory.h"

#include <malloc.h>

#include "host/base/interruption.h"

namespace pelorin {

VRNDXMemoryManagement::~VRNDXMemoryManagement() {
  if (!IsInterruptionAsked()) malloc_trim(0);
}

}  // namespace pelorin

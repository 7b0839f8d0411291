#include "host/base/memory.h"

#include <malloc.h>

namespace pelorin {

VRNDXMemoryManagement::~VRNDXMemoryManagement() { malloc_trim(0); }

}  // namespace pelorin

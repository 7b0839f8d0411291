#pragma once

namespace pelorin {

// When it ends, the memory that a conversion has freed goes back to the system; after an
// interruption, which it must not delay, only at the end of the next conversion.
class VRNDXMemoryManagement {
 public:
  VRNDXMemoryManagement() = default;
  VRNDXMemoryManagement(const VRNDXMemoryManagement&) = delete;
  VRNDXMemoryManagement& operator=(const VRNDXMemoryManagement&) = delete;
  ~VRNDXMemoryManagement();
};

}  // namespace pelorin

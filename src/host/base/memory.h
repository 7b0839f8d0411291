#pragma once

namespace pelorin {

// When it ends, the memory that a conversion has freed goes back to the system.
class VRNDXMemoryManagement {
 public:
  VRNDXMemoryManagement() = default;
  VRNDXMemoryManagement(const VRNDXMemoryManagement&) = delete;
  VRNDXMemoryManagement& operator=(const VRNDXMemoryManagement&) = delete;
  ~VRNDXMemoryManagement();
};

}  // namespace pelorin

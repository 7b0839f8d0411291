#pragma once

namespace pelorin {

// When it ends, the memory that a conversion has freed goes back to the system, unless the user
// has asked to stop: ending must not wait for it then.
class VRNDXMemoryManagement {
 public:
  VRNDXMemoryManagement() = default;
  VRNDXMemoryManagement(const VRNDXMemoryManagement&) = delete;
  VRNDXMemoryManagement& operator=(const VRNDXMemoryManagement&) = delete;
  ~VRNDXMemoryManagement();
};

}  // namespace pelorin

// The objects that stand for a model's instances in an exchange of exact geometry.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "host/base/object.h"
#include "host/base/text.h"

namespace pelorin {

class SdaiAppInstance;

// An instance of a model, as an element of an exchange. It is valid while its model lives.
class VRNStepElement final : public Implements<VRNStepElement> {
 public:
  explicit VRNStepElement(SdaiAppInstance* instance) : instance_(instance) {}

  SdaiAppInstance* GetSdaiInstance() const { return instance_; }

 private:
  SdaiAppInstance* instance_;
};

// Gathers geometry that the same saved views show. It becomes a geometrical set of the part.
class VRNStepImpGeometricStructureElement final
    : public Implements<VRNStepImpGeometricStructureElement> {
 public:
  VRNStepImpGeometricStructureElement(std::uint64_t index, VRNUnicodeString name, bool visible)
      : index(index), name(std::move(name)), visible(visible) {}

  const std::uint64_t index;
  const VRNUnicodeString name;
  const bool visible;
};

// By the instance number of the geometry.
using GeometryElements = std::unordered_map<std::int64_t, VRNBaseUnknown_var>;

}  // namespace pelorin

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "host/document/exact_part.h"
#include "host/exchange/boundary.h"
#include "host/step/brep/step_elements.h"

namespace pelorin::brep {

// The instance that each item of a part was written as.
class WrittenGeometry final : public VRNExchangeMapping {
 public:
  explicit WrittenGeometry(std::shared_ptr<const ExactPart> part) : part_(std::move(part)) {}

  const ExactPart& Part() const { return *part_; }

  // Null for an item that was not written, and for any id that names none.
  SdaiAppInstance* InstanceOf(geometry::ItemId item) const {
    const std::vector<SdaiAppInstance*>& table = by_kind_[static_cast<size_t>(item.kind())];
    return item.index() < table.size() ? table[item.index()] : nullptr;
  }
  void Record(geometry::ItemId item, SdaiAppInstance* instance) {
    std::vector<SdaiAppInstance*>& table = by_kind_[static_cast<size_t>(item.kind())];
    if (item.index() >= table.size()) table.resize(2 * size_t{item.index()} + 1);
    table[item.index()] = instance;
  }

  VRNBaseUnknown_var GetResult(geometry::ItemId element) const override {
    SdaiAppInstance* instance = InstanceOf(element);
    return instance ? New<VRNStepElement>(instance) : nullptr;
  }

 private:
  static constexpr size_t kKindCodes = 16;  // all that an id can spell

  std::shared_ptr<const ExactPart> part_;
  std::array<std::vector<SdaiAppInstance*>, kKindCodes> by_kind_;
};

}  // namespace pelorin::brep

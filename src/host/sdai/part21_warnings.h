// Counts the flaws that the reader tolerates.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "host/sdai/instance.h"
#include "host/sdai/part21.h"

namespace pelorin {

class Part21Warnings {
 public:
  // The flaw is that of one attribute position, or else of the whole instance.
  void Add(Part21Warning::Kind kind, const SdaiAppInstance& instance,
           std::optional<size_t> position = {});
  // In the order in which they were first seen.
  std::vector<Part21Warning> Take() { return std::move(warnings_); }

 private:
  using Key = std::tuple<Part21Warning::Kind, const SdaiEntity*, std::optional<size_t>>;

  std::map<Key, size_t> places_;
  std::map<std::pair<Part21Warning::Kind, VRNUnicodeString>, size_t> places_by_subject_;
  std::vector<Part21Warning> warnings_;
};

}  // namespace pelorin

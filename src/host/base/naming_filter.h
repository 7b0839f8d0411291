#pragma once

#include <optional>
#include <utility>

#include "host/base/text.h"

namespace pelorin {

// A site's rules for file names that other systems refuse. Each line of its table holds a text
// and, after white space, what replaces it; a text alone is removed.
class VRNNamingFilter {
 public:
  // A table that cannot be read has no rules.
  static VRNNamingFilter LoadFilter(std::string_view table_path);

  // Applies the rules in the table's order. Nothing when none of them changes the name.
  std::optional<VRNUnicodeString> ChangeName(std::string_view name) const;

 private:
  std::vector<std::pair<VRNUnicodeString, VRNUnicodeString>> rules_;
};

}  // namespace pelorin

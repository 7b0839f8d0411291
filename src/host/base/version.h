#pragma once

#include <string_view>

namespace pelorin {

// The release number, "major.minor.patch".
std::string_view Version();

}  // namespace pelorin

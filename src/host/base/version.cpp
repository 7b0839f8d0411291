/*
 * Gives out the PELORIN_VERSION macro as a view, copying no text.
 */
#include "host/base/version.h"

namespace pelorin {

std::string_view Version() { return PELORIN_VERSION; }

}  // namespace pelorin

// One message to the user: how grave it is, its words, and the catalog key it was worded from.
#pragma once

#include <cstdint>

#include "host/base/text.h"

namespace pelorin {

enum class Severity : std::uint8_t {
  kInformation,  // for the report alone
  kWarning,      // the result is whole, as far as the system goes
  kDefect,       // there is a result, but it lacks geometry or a file, or it failed a check
  kError,        // the operation failed
};

struct Message {
  Severity severity = Severity::kInformation;
  VRNUnicodeString text;
  VRNString key;                          // empty when the text comes from no catalog
  VRNListValVRNUnicodeString parameters;  // that the catalog's text was worded with
  // The user's file that the conversion under way reads or writes, when there is one.
  VRNUnicodeString file;
};

}  // namespace pelorin

// The published editions of the application protocols, and the dictionaries that serve them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "host/base/text.h"

namespace pelorin {

enum class StepEdition {
  kAp203,          // ISO 10303-203:1994
  kAp203Extended,  // the same with the modules for colours, layers and validation properties
  kAp203e2,
  kAp214,  // its first edition
  kAp214e3,
  kAp242,  // its first edition
  kAp242e2,
};

struct StepEditionInfo {
  StepEdition edition;
  std::string_view key;         // "ap214e3", as a user names it
  std::string_view dictionary;  // the schema name to create a model with
  // The entries of FILE_SCHEMA, object identifier included; ";" stands between several.
  std::string_view file_schema;
};

// In the order of the enumeration.
std::span<const StepEditionInfo> StepEditions();
const StepEditionInfo& InfoOf(StepEdition edition);

// The edition to read a file as, from the entries of its FILE_SCHEMA: in any case, with object
// identifiers, conformance classes and draft names. AP203 files are read as kAp203Extended, since
// many carry colours without saying so.
std::optional<StepEdition> RecogniseEdition(std::span<const VRNUnicodeString> file_schemas);

}  // namespace pelorin

// Exchange files (ISO 10303-21). Every failure is a VRNError that names the file, the line where
// there is one, and the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "host/base/errors.h"
#include "host/base/interruption.h"
#include "host/base/text.h"
#include "host/sdai/editions.h"

namespace pelorin {

class SdaiModel;

struct Part21Header {
  std::vector<VRNUnicodeString> description;
  VRNUnicodeString name;
  VRNUnicodeString time_stamp;  // ISO 8601; written as the present time when empty
  VRNUnicodeString author;
  VRNUnicodeString organization;
  VRNUnicodeString preprocessor_version;
  VRNUnicodeString originating_system;
  VRNUnicodeString authorization;
};

// One kind of flaw that the reader tolerated, however often it occurs.
struct Part21Warning {
  enum class Kind {
    // The file holds something that the model cannot give to its readers.
    kUnknownEntity,
    kMissingInstance,
    kParameterCount,
    kNumberOutOfRange,
    kUnknownEnumerationItem,  // read as unset
    kNoEnumerationItem,       // another kind of value where an item belongs; kept as it is
    kNotWholeNumber,          // a real with a fraction where an integer belongs; no integer
    // The file breaks a rule, but all that it says is in the model.
    kRequiredValueUnset,
    kMisplacedAsterisk,
    kValueForDerived,
    kIncompleteCombination,
  };

  Kind kind;
  VRNUnicodeString subject;  // "ENTITY" or "ENTITY.ATTRIBUTE"
  size_t count = 0;
  std::int64_t first_instance = 0;

  // An English sentence with all of the above.
  VRNUnicodeString Message() const;
};

struct Part21ReadResult {
  Part21Header header;
  std::vector<Part21Warning> warnings;
};

// Asked a few times a megabyte, with the share of the work that is done. Returning false ends the
// operation with Part21Interrupted.
using Part21Progress = std::function<bool(double share_done)>;

class Part21Interrupted : public VRNInterrupted {
 public:
  using VRNInterrupted::VRNInterrupted;
};

// Reads only the header; InfoOf(result).dictionary is the schema to create the model with. A file
// that is not Part 21, or whose schema is none of ours, is a failure.
StepEdition ReadPart21Edition(std::string_view path);

// Fills an empty model. After a failure the model is good only for deleting.
Part21ReadResult ReadPart21(SdaiModel& model, std::string_view path,
                            const Part21Progress& progress = {});

// Writes text that conforms to the published edition, also where the model's dictionary differs
// from it. A failure leaves an existing file as it was.
void WritePart21(const SdaiModel& model, std::string_view path, StepEdition edition,
                 const Part21Header& header = {}, const Part21Progress& progress = {});

}  // namespace pelorin

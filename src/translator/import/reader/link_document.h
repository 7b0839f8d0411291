// What the product objects need of the document that reads a product of their file.
#pragma once

#include <string_view>

#include "host/base/object.h"

namespace pelorin {

class VRNStepSdaiLink;

// The creation name of the module's Part 21 input document, which offers this interface.
constexpr std::string_view kStepInputDocument = "Input_stp";

// A document that reads a Part 21 file through a link.
class VRNStepLinkDocument : public virtual VRNBaseUnknown {
 public:
  // For the sub-assembly or the part of that rank, on a link that another document has read.
  virtual void Initialize(VRNStepSdaiLink& link, int rank) = 0;
  // Null until it has been initialised.
  virtual VRNStepSdaiLink* GetSdaiLink() const = 0;
};

}  // namespace pelorin

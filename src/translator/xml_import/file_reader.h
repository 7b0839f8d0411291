#pragma once

#include "host/exchange/interfaces.h"

namespace pelorin {

constexpr std::string_view kXmlInputDocument = "stpimpxml";

// What the objects of one XML file tell an input document that they create, before it is used.
class XmlFileReader : public virtual VRNBaseUnknown {
 public:
  // The XML files whose references led to this one, by their canonical paths.
  virtual void SetReferrers(VRNListValVRNUnicodeString referrers) = 0;
  // In place of Initialize: presents a sub-assembly of another document's tree.
  virtual void SetRepresentation(VRNIExchangeRepresentation_var representation) = 0;
};

}  // namespace pelorin

// Reads XML as a stream of events. Nothing that a file names is ever loaded, and the text that its
// entities expand to is bounded.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/base/errors.h"
#include "host/base/text.h"

namespace pelorin {

struct VRNSAXAttribute {
  std::string_view prefix;
  std::string_view local_name;
  std::string_view value;
};

// A start tag; valid during the call-back only.
struct VRNSAXElement {
  std::string_view name;  // with its prefix
  std::span<const VRNSAXAttribute> attributes;
  int line = 0;

  std::optional<std::string_view> Attribute(std::string_view local_name,
                                            std::string_view prefix = {}) const;
};

struct VRNSAXException {
  int line = 0;
  VRNUnicodeString message;
  // The root element's local name, when the error is that the schema does not declare it.
  VRNUnicodeString undeclared_root;
};

// Does nothing for each call-back that a handler does not define.
class VRNSAXDefaultHandler {
 public:
  virtual ~VRNSAXDefaultHandler() = default;

  // A failure ends the parse and becomes its result.
  virtual HRESULT StartElement(const VRNSAXElement& /*element*/) { return S_OK; }
  virtual void EndElement() {}
  virtual void Characters(std::string_view /*text*/) {}
  virtual void Error(const VRNSAXException& /*error*/) {}
};

// E_FAIL, after a call of Error, for a text that is not well-formed.
HRESULT ParseXml(std::string_view text, VRNSAXDefaultHandler& handler);

// Calls Error for each way in which a text that ParseXml accepts breaks the schema, and for a
// schema that cannot be loaded. What the schema imports is sought beside it, never on the network.
// The text is checked piece by piece: `progress` hears how many of its bytes have been checked,
// and the check throws VRNInterrupted soon after the user asks to stop.
void ValidateXml(std::string_view text, const VRNUnicodeString& schema_path,
                 VRNSAXDefaultHandler& handler,
                 const std::function<void(std::size_t checked)>& progress = {});

}  // namespace pelorin

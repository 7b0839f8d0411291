// Between libxml2's types and ours. For this folder alone.
#pragma once

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlstring.h>

#include <memory>
#include <string_view>

#include "host/base/text.h"

namespace pelorin::xml {

template <auto Free>
struct Deleter {
  void operator()(auto* object) const { Free(object); }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

inline std::string_view View(const xmlChar* text) {
  return text ? reinterpret_cast<const char*>(text) : "";
}
inline std::string_view View(const xmlChar* text, size_t size) {
  return {reinterpret_cast<const char*>(text), size};
}

// Sends the errors that libxml2 raises outside a parser's context to a handler of ours while it
// lives, then back to where they went before.
class RedirectedErrors {
 public:
  RedirectedErrors(void* data, xmlStructuredErrorFunc handler)
      : outer_(xmlStructuredError), outer_data_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(data, handler);
  }
  RedirectedErrors(const RedirectedErrors&) = delete;
  RedirectedErrors& operator=(const RedirectedErrors&) = delete;
  ~RedirectedErrors() { xmlSetStructuredErrorFunc(outer_data_, outer_); }

 private:
  xmlStructuredErrorFunc outer_;
  void* outer_data_;
};

// Without the line break that libxml2 ends it with.
inline std::string_view MessageOf(const xmlError& error) {
  return Trim(error.message ? error.message : "");
}

// What the error says, in our words where libxml2 speaks of itself: the limits that the parser
// keeps to without its option for huge files.
inline VRNUnicodeString ReasonOf(const xmlError& error) {
  const std::string_view message = MessageOf(error);
  if (error.code == XML_ERR_INTERNAL_ERROR &&
      message.find("Huge input lookup") != std::string_view::npos) {
    return Concat("a tag, comment, CDATA section or processing instruction here is longer than ",
                  XML_MAX_LOOKUP_LIMIT, " bytes, the most that the XML reader takes");
  }
  if (error.code == XML_ERR_NAME_TOO_LONG) {
    return Concat("a name here is longer than ", XML_MAX_NAME_LENGTH,
                  " characters, the most that the XML reader takes");
  }
  return VRNUnicodeString(message);
}

}  // namespace pelorin::xml

// Between libxml2's types and ours. For this folder alone.
#pragma once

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

// Without the line break that libxml2 ends it with.
inline std::string_view MessageOf(const xmlError& error) {
  return Trim(error.message ? error.message : "");
}

}  // namespace pelorin::xml

// Small values that products and parts carry.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "host/base/text.h"

namespace pelorin {

// Each component from 0 to 1.
struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;

  bool operator==(const Colour&) const = default;
  auto Fields() { return std::tie(red, green, blue); }
};

// A component as a byte, 0 to 255; halves go up.
inline unsigned ByteOf(double component) {
  return static_cast<unsigned>(std::floor(std::clamp(component, 0.0, 1.0) * 255 + 0.5));
}

// A user-defined attribute.
struct VRNDXProperty {
  VRNUnicodeString name;
  VRNUnicodeString value;       // a number is in SI units
  VRNUnicodeString type;        // "string", "integer", "real", "boolean", or a magnitude: "mass"
  VRNUnicodeString value_text;  // the value as a person reads it
  VRNUnicodeString unit;        // as the source named it

  bool operator==(const VRNDXProperty&) const = default;
  auto Fields() { return std::tie(name, value, type, value_text, unit); }
};

using UserProperties = std::vector<VRNDXProperty>;

struct NamedText {
  VRNUnicodeString name;
  VRNUnicodeString value;

  bool operator==(const NamedText&) const = default;
  auto Fields() { return std::tie(name, value); }
};

using NamedTexts = std::vector<NamedText>;

// What a product-data-management system knows of a product or an occurrence.
struct ManagementData {
  NamedTexts owner;
  VRNUnicodeString modification_date;
  NamedTexts attributes;

  auto Fields() { return std::tie(owner, modification_date, attributes); }
};

enum class ProductSource : std::uint8_t { kUnknown = 0, kMade = 1, kBought = 2 };

}  // namespace pelorin

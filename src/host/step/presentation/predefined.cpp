/*
 * Translates between STEP's names and the host's colours, line types and point markers by scanning
 * small constant tables. Both directions read the same table from the top, so the first matching
 * row wins. The colour functions hand a miss on to the caller, while the font and marker functions
 * put a default in its place.
 */
#include "host/step/presentation/predefined.h"

namespace pelorin {
namespace {

template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

constexpr Named<Colour> kColours[] = {
    {"black", {0, 0, 0}},  {"red", {1, 0, 0}},     {"green", {0, 1, 0}}, {"blue", {0, 0, 1}},
    {"yellow", {1, 1, 0}}, {"magenta", {1, 0, 1}}, {"cyan", {0, 1, 1}},  {"white", {1, 1, 1}},
};

constexpr Named<LineType> kFonts[] = {
    {"continuous", LineType::kContinuous},
    {"dotted", LineType::kDotted},
    {"dashed", LineType::kDashed},
    {"chain", LineType::kChain},
    {"chain double dash", LineType::kChainDoubleDash},
};

// Two names read as kCircle, and writing takes the first of them: a marker read as "ring" is
// written as "circle". Swapping the two rows would change what is written.
constexpr Named<PointMarker> kMarkers[] = {
    {"x", PointMarker::kX},
    {"plus", PointMarker::kPlus},
    {"circle", PointMarker::kCircle},
    {"ring", PointMarker::kCircle},
    {"dot", PointMarker::kDot},
    {"square", PointMarker::kSquare},
    {"asterisk", PointMarker::kAsterisk},
    {"triangle", PointMarker::kTriangle},
};

template <class Value, size_t kRows>
std::optional<Value> ValueNamed(const Named<Value> (&table)[kRows], std::string_view name) {
  for (const Named<Value>& row : table) {
    // The name asked for is trimmed but the row's is not, so " Red " finds "red", and a row must
    // be stored without spaces around it.
    if (EqualsIgnoringCase(row.name, Trim(name))) return row.value;
  }
  return std::nullopt;
}

template <class Value, size_t kRows>
std::optional<std::string_view> NameOf(const Named<Value> (&table)[kRows], const Value& value) {
  for (const Named<Value>& row : table) {
    if (row.value == value) return row.name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Colour> PredifineToRGB(std::string_view name) { return ValueNamed(kColours, name); }

std::optional<std::string_view> PredefinedName(const Colour& colour) {
  return NameOf(kColours, colour);
}

LineType VRNStepAttrCurveStyleImp::LineTypeToInt(std::string_view font) {
  return ValueNamed(kFonts, font).value_or(LineType::kContinuous);
}

// A line type without a row above is written as continuous, so a new one needs its row here to
// survive an export.
std::string_view VRNStepAttrCurveStyleImp::FontName(LineType type) {
  return NameOf(kFonts, type).value_or("continuous");
}

PointMarker VRNStepAttrPointStyle::MarkerNamed(std::string_view name) {
  return ValueNamed(kMarkers, name).value_or(PointMarker::kX);
}

std::string_view VRNStepAttrPointStyle::MarkerName(PointMarker marker) {
  return NameOf(kMarkers, marker).value_or("x");
}

}  // namespace pelorin

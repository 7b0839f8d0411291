// The colours, curve fonts and point markers that STEP knows by name. Names match in any case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/document/style.h"

namespace pelorin {

std::optional<Colour> PredifineToRGB(std::string_view name);
// Nothing for a colour that has no name.
std::optional<std::string_view> PredefinedName(const Colour& colour);

struct VRNStepAttrCurveStyleImp {
  // Continuous for a font that has no line type.
  static LineType LineTypeToInt(std::string_view font);
  static std::string_view FontName(LineType type);
  static std::uint16_t MappingStrPattern(std::string_view font) {
    return PatternOf(LineTypeToInt(font)).bits;
  }
};

struct VRNStepAttrPointStyle {
  // An X for a name that is no marker's.
  static PointMarker MarkerNamed(std::string_view name);
  static std::string_view MarkerName(PointMarker marker);
};

}  // namespace pelorin

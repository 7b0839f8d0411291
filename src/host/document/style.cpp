/*
 * Translates line types to and from drawing patterns by scanning one table from the top, maps
 * point type numbers to markers, and picks one colour to stand for a style.
 */
#include "host/document/style.h"

namespace pelorin {
namespace {

struct PatternRow {
  LineType type;
  LinePattern pattern;
};

// A type's first pattern is the one that it is drawn with.
constexpr PatternRow kPatterns[] = {
    {LineType::kDotted, {0x3333, 4}}, {LineType::kDotted, {0xCCCC, 1}},
    {LineType::kDashed, {0x7777, 4}}, {LineType::kChain, {0x0C3F, 2}},
    {LineType::kChain, {0x7FFB, 4}},  {LineType::kChainDoubleDash, {0x5757, 8}},
};

}  // namespace

LinePattern PatternOf(LineType type) {
  for (const PatternRow& row : kPatterns) {
    if (row.type == type) return row.pattern;
  }
  // Continuous has no row, so it gets the default pattern, all bits set.
  return {};
}

// Types 4, 8 and 9 are drawn alike with 3 and 5.
PointMarker PointMarkerOf(std::uint32_t type) {
  switch (type) {
    case 2:
      return PointMarker::kPlus;
    case 3:
    case 4:
      return PointMarker::kCircle;
    case 5:
    case 8:
    case 9:
      return PointMarker::kDot;
    case 6:
      return PointMarker::kSquare;
    case 7:
      return PointMarker::kAsterisk;
    case 10:
      return PointMarker::kTriangle;
    default:
      return PointMarker::kX;
  }
}

// Any row of a type matches, though PatternOf gives its first: {0xCCCC, 1} reads as dotted, which
// is then drawn as {0x3333, 4}.
LineType LineTypeOf(LinePattern pattern) {
  for (const PatternRow& row : kPatterns) {
    if (row.pattern == pattern) return row.type;
  }
  return LineType::kContinuous;
}

std::optional<Colour> Style::MainColour() const {
  if (surface) return surface->colour;
  // A surface always has a colour, but a curve may leave its own open.
  if (curve && curve->colour) return curve->colour;
  return point ? point->colour : std::nullopt;
}

}  // namespace pelorin

// How geometry looks, and the layers and groups that it belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "host/document/attributes.h"
#include "host/geometry/item_id.h"

namespace pelorin {

enum class LineType : std::uint8_t {
  kContinuous = 1,
  kDotted = 2,
  kDashed = 3,
  kChain = 4,
  kChainDoubleDash = 5,
};

// A line type as a viewer draws it: each bit is stretched over `factor` pixels.
struct LinePattern {
  std::uint16_t bits = 0xFFFF;
  std::uint16_t factor = 1;

  bool operator==(const LinePattern&) const = default;
  auto Fields() { return std::tie(bits, factor); }
};

LinePattern PatternOf(LineType type);
// Continuous for a pattern that stands for no line type.
LineType LineTypeOf(LinePattern pattern);

// The values are the host's point types.
enum class PointMarker : std::uint8_t {
  kX = 1,
  kPlus = 2,
  kCircle = 3,
  kDot = 5,
  kSquare = 6,
  kAsterisk = 7,
  kTriangle = 10,
};
// The marker of a point type that a representation gives; X for one that names none.
PointMarker PointMarkerOf(std::uint32_t type);

struct SurfaceStyle {
  Colour colour;
  double transparency = 0;  // 0 is opaque, 1 is invisible

  bool operator==(const SurfaceStyle&) const = default;
  auto Fields() { return std::tie(colour, transparency); }
};

struct CurveStyle {
  static constexpr double kDefaultWidth = 0.13;

  std::optional<Colour> colour;
  LineType font = LineType::kContinuous;
  double width = kDefaultWidth;  // on paper, so no unit conversion applies to it

  bool operator==(const CurveStyle&) const = default;
  auto Fields() { return std::tie(colour, font, width); }
};

struct PointStyle {
  std::optional<Colour> colour;
  PointMarker marker = PointMarker::kX;

  bool operator==(const PointStyle&) const = default;
  auto Fields() { return std::tie(colour, marker); }
};

// The look of an item's faces, curves and points. Each may be left open.
struct Style {
  std::optional<SurfaceStyle> surface;
  std::optional<CurveStyle> curve;
  std::optional<PointStyle> point;

  bool IsEmpty() const { return !surface && !curve && !point; }
  // The colour of its faces, else of its curves, else of its points.
  std::optional<Colour> MainColour() const;
  double Transparency() const { return surface ? surface->transparency : 0; }

  bool operator==(const Style&) const = default;
  auto Fields() { return std::tie(surface, curve, point); }
};

struct ItemStyle {
  geometry::ItemId item;
  Style style;

  bool operator==(const ItemStyle&) const = default;
  auto Fields() { return std::tie(item, style); }
};

// A layer or a group. Those of the same name in several parts are one.
struct ItemCollection {
  VRNUnicodeString name;
  VRNUnicodeString description;
  bool hidden = false;  // only a layer can be
  std::vector<geometry::ItemId> items;

  bool operator==(const ItemCollection&) const = default;
  auto Fields() { return std::tie(name, description, hidden, items); }
};

// All that is said about the look of a part's exact geometry. An item without a style looks like
// the shell or body that it belongs to.
struct Presentation {
  std::vector<ItemStyle> styles;  // at most one for an item
  std::vector<geometry::ItemId> hidden;
  std::vector<ItemCollection> layers;
  std::vector<ItemCollection> groups;

  bool operator==(const Presentation&) const = default;
  auto Fields() { return std::tie(styles, hidden, layers, groups); }
};

}  // namespace pelorin

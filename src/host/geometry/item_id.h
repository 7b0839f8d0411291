#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>

#include "host/geometry/primitives.h"

namespace pelorin::geometry {

enum class ItemKind : uint8_t {
  kNone,
  kBody,
  kShell,
  kWire,
  kFace,
  kEdge,
  kVertex,
  kSurface,
  kCurve,
  kPoint,
};

template <class Row>
inline constexpr ItemKind kKindOf = ItemKind::kNone;
template <>
inline constexpr ItemKind kKindOf<Body> = ItemKind::kBody;
template <>
inline constexpr ItemKind kKindOf<Shell> = ItemKind::kShell;
template <>
inline constexpr ItemKind kKindOf<Wire> = ItemKind::kWire;
template <>
inline constexpr ItemKind kKindOf<Face> = ItemKind::kFace;
template <>
inline constexpr ItemKind kKindOf<Edge> = ItemKind::kEdge;
template <>
inline constexpr ItemKind kKindOf<Vertex> = ItemKind::kVertex;
template <>
inline constexpr ItemKind kKindOf<Surface> = ItemKind::kSurface;
template <>
inline constexpr ItemKind kKindOf<Curve> = ItemKind::kCurve;
template <>
inline constexpr ItemKind kKindOf<Point> = ItemKind::kPoint;

// Names an item of a Shape for as long as the shape lives, also across a save and a load. Styles,
// layers, groups and annotation links are keyed by it. False when it names nothing.
class ItemId {
 public:
  // The most rows that a table of items can have.
  static constexpr uint32_t kMaxRows = 1u << 27;

  ItemId() = default;
  template <class Row>
  requires(kKindOf<Row> != ItemKind::kNone)
      ItemId(Index<Row> index)  // NOLINT(google-explicit-constructor): an index is an id
      : code_(index ? index.value << kKindBits | static_cast<uint32_t>(kKindOf<Row>) : 0) {}

  // Positive for an item, 0 for none.
  int ToInt() const { return static_cast<int>(code_); }
  static ItemId FromInt(int code) {
    ItemId id;
    id.code_ = code > 0 ? static_cast<uint32_t>(code) : 0;
    return id;
  }

  ItemKind kind() const { return static_cast<ItemKind>(code_ & ((1u << kKindBits) - 1)); }
  uint32_t index() const { return code_ >> kKindBits; }
  // No index when the item is of another kind.
  template <class Row>
  Index<Row> As() const {
    return kind() == kKindOf<Row> ? Index<Row>{index()} : Index<Row>{};
  }

  explicit operator bool() const { return code_ != 0; }
  auto operator<=>(const ItemId&) const = default;
  auto Fields() { return std::tie(code_); }

 private:
  static constexpr int kKindBits = 4;

  uint32_t code_ = 0;
};

}  // namespace pelorin::geometry

template <>
struct std::hash<pelorin::geometry::ItemId> {
  size_t operator()(pelorin::geometry::ItemId id) const { return static_cast<size_t>(id.ToInt()); }
};

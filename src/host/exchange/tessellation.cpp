#include "host/exchange/tessellation.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "host/exchange/messages.h"

namespace pelorin {

namespace {

// What an escape function answers of one node, when it answers with `count` values.
std::optional<std::vector<EscapeValue>> AskOfNode(
    VRNIExchangeImplementationEscapeRepresentation* escapes, std::string_view function,
    TessNode node, size_t count) {
  std::vector<EscapeValue> results;
  const std::array arguments{node};
  if (!escapes || Failed(escapes->CallEscapeFunction(function, arguments, results)) ||
      results.size() != count) {
    return std::nullopt;
  }
  return results;
}

}  // namespace

bool ReadCurveStyle(VRNIExchangeImplementationEscapeRepresentation* escapes, TessNode node,
                    CurveStyle& style) {
  const auto results = AskOfNode(escapes, kCurveStyleFunction, node, 3);
  if (!results) return false;
  const auto* bits = std::get_if<std::uint16_t>(&(*results)[0]);
  const auto* factor = std::get_if<std::uint16_t>(&(*results)[1]);
  style.font = bits && factor ? LineTypeOf({*bits, *factor}) : LineType::kContinuous;
  if (const auto* width = std::get_if<float>(&(*results)[2]); width && std::isfinite(*width)) {
    style.width = *width;
  }
  return true;
}

std::optional<PointMarker> ReadPointMarker(VRNIExchangeImplementationEscapeRepresentation* escapes,
                                           TessNode node) {
  const auto results = AskOfNode(escapes, kPointStyleFunction, node, 1);
  if (!results) return std::nullopt;
  const auto* type = std::get_if<std::uint32_t>(&(*results)[0]);
  return type ? std::optional(PointMarkerOf(*type)) : std::nullopt;
}

bool IsHiddenNode(VRNIExchangeImplementationEscapeRepresentation* escapes, TessNode node) {
  const auto results = AskOfNode(escapes, kVisibilityFunction, node, 1);
  if (!results) return false;
  const auto* shown = std::get_if<std::uint8_t>(&(*results)[0]);
  return shown && *shown == 0;
}

void PutEdgeLengths(double edges, double on_face1, double on_face2) {
  PutUnicodeMessage(Concat("Length of TESSELLATED_EDGE: ", edges), Severity::kInformation);
  PutUnicodeMessage(Concat("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE1: ", on_face1),
                    Severity::kInformation);
  PutUnicodeMessage(Concat("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE2: ", on_face2),
                    Severity::kInformation);
}

}  // namespace pelorin

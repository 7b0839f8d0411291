/*
 * Reads the placement, line style, point marker and visibility of tessellated nodes, and reports
 * edge lengths. The style and visibility readers go through AskOfNode, which accepts an answer
 * only with the expected number of values. Each reader then tests the type of the values it uses,
 * so one of another type counts as missing and is not converted.
 */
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
  // The function appends, so the count can be compared only because the list starts empty here.
  if (!escapes || Failed(escapes->CallEscapeFunction(function, arguments, results)) ||
      results.size() != count) {
    return std::nullopt;
  }
  return results;
}

}  // namespace

bool ReadNodePlacement(VRNIExchangeTessellatedRepresentation& representation, TessNode node,
                       VRNMathTransformation& placement) {
  // Where this interface exists its answer is final, with no second try in floats. Only S_OK
  // counts, so S_FALSE also means not placed.
  if (auto* exact = representation.QueryInterface<VRNIExchangeTessellatedPlacement>())
    return exact->GetNodePlacement(node, placement) == S_OK;
  std::array<float, 9> axes{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<float, 3> origin{};
  if (representation.GetNodePosition(node, axes, origin) != S_OK) return false;
  placement = VRNMathTransformation(
      VRNMath3x3Matrix({axes[0], axes[1], axes[2]}, {axes[3], axes[4], axes[5]},
                       {axes[6], axes[7], axes[8]}),
      {origin[0], origin[1], origin[2]});
  return true;
}

bool ReadCurveStyle(VRNIExchangeImplementationEscapeRepresentation* escapes, TessNode node,
                    CurveStyle& style) {
  const auto results = AskOfNode(escapes, kCurveStyleFunction, node, 3);
  if (!results) return false;
  const auto* bits = std::get_if<std::uint16_t>(&(*results)[0]);
  const auto* factor = std::get_if<std::uint16_t>(&(*results)[1]);
  // A pattern sent as uint32 beside a thickness of 0.5 thus gives a continuous line of width 0.5.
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
  // Only a byte of 0 hides the node; 1 and 255 both show it.
  return shown && *shown == 0;
}

// The last two sums measure the same edges, once along each face, so adding them together would
// count those edges twice.
void PutEdgeLengths(double edges, double on_face1, double on_face2) {
  PutUnicodeMessage(Concat("Length of TESSELLATED_EDGE: ", edges), Severity::kInformation);
  PutUnicodeMessage(Concat("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE1: ", on_face1),
                    Severity::kInformation);
  PutUnicodeMessage(Concat("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE2: ", on_face2),
                    Severity::kInformation);
}

}  // namespace pelorin

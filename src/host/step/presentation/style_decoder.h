#pragma once

#include <optional>
#include <unordered_map>

#include "host/document/style.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// A COLOUR_RGB or a predefined colour; nothing for anything else, or null.
std::optional<Colour> ReadColour(const SdaiAppInstance* colour);

// Lays one style over another: what `over` leaves open stays as it was.
void Overlay(Style& style, const Style& over);

// Turns a file's style instances into styles; one that many items share is read once.
class StyleDecoder {
 public:
  // Of a PRESENTATION_STYLE_ASSIGNMENT.
  const Style& Decode(const SdaiAppInstance& assignment);

 private:
  const std::optional<SurfaceStyle>& DecodeSide(const SdaiAppInstance* side);

  std::unordered_map<const SdaiAppInstance*, Style> assignments_;
  std::unordered_map<const SdaiAppInstance*, std::optional<SurfaceStyle>> sides_;
};

}  // namespace pelorin

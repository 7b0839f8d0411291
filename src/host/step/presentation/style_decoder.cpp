/*
 * Turns style instances into the host's Style. Decode walks the members of an assignment and sends
 * each to the decoder for its kind, and surface styles go on through DecodeSide. Assignments and
 * sides are cached by instance pointer, including those that yield nothing, so a decoder must not
 * outlive the instances it was given.
 */
#include "host/step/presentation/style_decoder.h"

#include <algorithm>

#include "host/step/presentation/predefined.h"

namespace pelorin {
namespace {

// Out-of-range numbers are pulled in, 1.5 to 1 and -0.2 to 0. A value that is no number stays
// empty, so callers can tell it from a true zero.
std::optional<double> ReadFraction(SdaiPrimitiveH value) {
  const std::optional<double> number = value.AsReal();
  return number ? std::optional(std::clamp(*number, 0.0, 1.0)) : std::nullopt;
}

std::optional<Colour> ColourOf(const SdaiAppInstance* instance, SdaiString attribute) {
  return ReadColour(Attr(instance, attribute).AsInstance());
}

std::optional<Colour> FillColour(const SdaiAppInstance* fill_area_style) {
  return ColourOf(Attr(fill_area_style, "FILL_STYLES").Instances().First(), "FILL_COLOUR");
}

CurveStyle DecodeCurve(const SdaiAppInstance* style) {
  const SdaiPrimitiveH size = Attr(style, "CURVE_WIDTH");
  // The width is either a measure instance, whose number is in VALUE_COMPONENT, or the number
  // itself. One that cannot be read counts as 0 and so ends as the default width below.
  const double width =
      (size.AsInstance() ? size.GetAttr("VALUE_COMPONENT") : size).AsReal().value_or(0);
  return {ColourOf(style, "CURVE_COLOUR"),
          VRNStepAttrCurveStyleImp::LineTypeToInt(Attr(style, "CURVE_FONT").GetAttr("NAME").Text()),
          width > 0 ? width : CurveStyle::kDefaultWidth};
}

PointStyle DecodePoint(const SdaiAppInstance* style) {
  const SdaiPrimitiveH marker = Attr(style, "MARKER");
  // A marker may be an instance with a name or a bare enumeration value; the name wins when there
  // is one.
  return {ColourOf(style, "MARKER_COLOUR"),
          VRNStepAttrPointStyle::MarkerNamed(
              marker.GetAttr("NAME").AsString().value_or(marker.AsEnumeration()))};
}

}  // namespace

std::optional<Colour> ReadColour(const SdaiAppInstance* colour) {
  const std::optional<double> red = ReadFraction(Attr(colour, "RED"));
  const std::optional<double> green = ReadFraction(Attr(colour, "GREEN"));
  const std::optional<double> blue = ReadFraction(Attr(colour, "BLUE"));
  // All three components are needed. A colour that lacks one is looked up by its name instead.
  if (red && green && blue) return Colour{*red, *green, *blue};
  return IsKindOf(colour, "COLOUR") ? PredifineToRGB(Attr(colour, "NAME").Text()) : std::nullopt;
}

// Members are replaced whole: a curve in `over` brings its own colour, font and width, and none of
// them is mixed with the old curve's.
void Overlay(Style& style, const Style& over) {
  if (over.surface) style.surface = over.surface;
  if (over.curve) style.curve = over.curve;
  if (over.point) style.point = over.point;
}

const Style& StyleDecoder::Decode(const SdaiAppInstance& assignment) {
  // The map does not move its elements when it grows, so a style handed out earlier stays valid
  // while others are decoded.
  const auto [entry, is_new] = assignments_.try_emplace(&assignment);
  Style& style = entry->second;
  if (!is_new) return style;
  for (const SdaiAppInstance* member : assignment.GetAttr("STYLES").Instances()) {
    if (member->IsKindOf("SURFACE_STYLE_USAGE")) {
      // A face has one look here, and that of its front comes first.
      const auto& side = DecodeSide(member->GetAttr("STYLE").AsInstance());
      // A back style is taken while no surface is set, and a later front replaces it: red on
      // NEGATIVE and blue on POSITIVE give blue in either order.
      const bool is_back = member->GetAttr("SIDE").AsEnumeration() == "NEGATIVE";
      if (side && !(is_back && style.surface)) style.surface = side;
    } else if (member->IsKindOf("CURVE_STYLE")) {
      style.curve = DecodeCurve(member);
    } else if (member->IsKindOf("POINT_STYLE")) {
      style.point = DecodePoint(member);
    } else if (const std::optional<Colour> fill = FillColour(member); fill && !style.surface) {
      style.surface = {*fill};
    }
  }
  return style;
}

const std::optional<SurfaceStyle>& StyleDecoder::DecodeSide(const SdaiAppInstance* side) {
  const auto [entry, is_new] = sides_.try_emplace(side);
  if (!is_new) return entry->second;
  std::optional<Colour> colour;
  double transparency = 0;
  for (const SdaiAppInstance* element : Attr(side, "STYLES").Instances()) {
    // A fill's colour replaces one found before, while a rendering's SURFACE_COLOUR just fills a
    // gap. Blue fill and red rendering thus give blue, whichever is listed first.
    if (const auto fill = FillColour(element->GetAttr("FILL_AREA").AsInstance())) colour = fill;
    if (!colour) colour = ColourOf(element, "SURFACE_COLOUR");
    for (const SdaiAppInstance* property : element->GetAttr("PROPERTIES").Instances())
      transparency = ReadFraction(property->GetAttr("TRANSPARENCY")).value_or(transparency);
  }
  // Transparency without any colour is dropped, and the side stays cached as empty.
  if (colour) entry->second = {*colour, transparency};
  return entry->second;
}

}  // namespace pelorin

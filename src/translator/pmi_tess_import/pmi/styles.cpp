/*
 * Turns the curve styles of annotations into colours, fonts and widths, in two directions.
 * InitTabColorForPOLYLINE goes through the whole model and puts a style on each element of a
 * styled presentation set, while GetColorAndLineType fills the record of a single annotation. Both
 * gather their values in a CurveLook through ReadCurveStyles. CreateTableAnno runs the first
 * before any annotation is read; the second runs for each annotation as it is described.
 */
#include "host/step/presentation/predefined.h"
#include "host/step/presentation/style_decoder.h"
#include "host/step/presentation/style_reader.h"
#include "translator/pmi_tess_import/pmi/draughting.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

// Compared whole with the type name of the instance, so a styled item with another combination of
// types is passed over.
constexpr std::string_view kStyledAnnotations[] = {
    "TESSELLATED_ANNOTATION_OCCURRENCE",
    "ANNOTATION_CURVE_OCCURRENCE",
    "ANNOTATION_OCCURRENCE+CHARACTERIZED_OBJECT+REPRESENTATION_ITEM+STYLED_ITEM",
    "ANNOTATION_CURVE_OCCURRENCE+ANNOTATION_OCCURRENCE+CHARACTERIZED_OBJECT+REPRESENTATION_ITEM+"
    "STYLED_ITEM",
};
// Registered after the plain ones, so that they win.
constexpr std::string_view kOverridingAnnotations[] = {
    "ANNOTATION_OCCURRENCE+OVER_RIDING_STYLED_ITEM+REPRESENTATION_ITEM+STYLED_ITEM",
    "ANNOTATION_CURVE_OCCURRENCE+ANNOTATION_OCCURRENCE+OVER_RIDING_STYLED_ITEM+REPRESENTATION_"
    "ITEM+STYLED_ITEM",
    "ANNOTATION_OCCURRENCE+OVER_RIDING_STYLED_ITEM+REPRESENTATION_ITEM+STYLED_ITEM+TESSELLATED_"
    "ANNOTATION_OCCURRENCE",
    "ANNOTATION_OCCURRENCE+CHARACTERIZED_OBJECT+OVER_RIDING_STYLED_ITEM+REPRESENTATION_ITEM+"
    "STYLED_ITEM",
};

// Starts with the look used where no style says otherwise; has_font tells whether any style was
// applied at all.
struct CurveLook {
  Colour colour{1, 1, 1};
  VRNUnicodeString font = "continuous";
  double width = CurveStyle::kDefaultWidth;
  bool has_font = false;
};

// A later curve style of the item wins over an earlier one; one without a font changes nothing.
void ReadCurveStyles(const SdaiAppInstance& styled_item, CurveLook& look) {
  for (const SdaiAppInstance* assignment : styled_item.GetAttr("STYLES").Instances()) {
    for (const SdaiAppInstance* style : assignment->GetAttr("STYLES").Instances()) {
      const SdaiAppInstance* font = style->GetAttr("CURVE_FONT").AsInstance();
      if (!font) continue;
      look.font = ToLower(font->GetAttr("NAME").Text());
      look.has_font = true;
      // A width or colour that this style lacks stays as an earlier one left it: after a style of
      // width 0.5, one with a font but no width still gives 0.5.
      look.width = style->GetAttr("CURVE_WIDTH").AsReal().value_or(look.width);
      if (const auto colour = ReadColour(style->GetAttr("CURVE_COLOUR").AsInstance()))
        look.colour = *colour;
    }
  }
}

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

}  // namespace

void VRNStepSdaiQAN::InitTabColorForPOLYLINE() {
  if (!model_) return;
  const auto register_styles = [this](SdaiString entity, std::span<const std::string_view> names) {
    for (const SdaiAppInstance* styled : model_->GetEntityExtent(entity)) {
      if (!IsOneOf(styled->GetInstanceTypeName(), names)) continue;
      CurveLook look;
      ReadCurveStyles(*styled, look);
      const SdaiAppInstance* item = styled->GetAttr("ITEM").AsInstance();
      const auto elements = ElementsOf(item);
      if (!IsPresentationSet(item) || !elements) continue;
      // Points take the colour of the curves, so that both kinds of element in a set look alike.
      const Style style{
          .curve = CurveStyle{.colour = look.colour,
                              .font = VRNStepAttrCurveStyleImp::LineTypeToInt(look.font),
                              .width = look.width},
          .point = PointStyle{.colour = look.colour, .marker = PointMarker::kX}};
      for (const SdaiAppInstance* element : elements->Instances()) {
        SetPropertieImport(*element, style);
      }
    }
  };
  register_styles("STYLED_ITEM", kStyledAnnotations);
  register_styles("OVER_RIDING_STYLED_ITEM", kOverridingAnnotations);
}

void VRNStepSdaiQAN::GetColorAndLineType(const SdaiAppInstance* annotation, VRNStpQAN& record) {
  // Set first, so that each early return below leaves a complete look in the record. Describe then
  // copies these three fields to the leaders.
  record.Color = {1, 1, 1};
  record.LineWidth = CurveStyle::kDefaultWidth;
  record.LineType = 0xFFFF;
  // A callout has no style of its own: it looks like its first styled content.
  if (IsKindOf(annotation, "DRAUGHTING_CALLOUT")) {
    for (const SdaiAppInstance* content : annotation->GetAttr("CONTENTS").Instances()) {
      if (content->TestAttr("STYLES")) {
        annotation = content;
        break;
      }
    }
  }
  // If no content of a callout has styles, the callout itself is tested here and the defaults
  // stay.
  if (!annotation || !annotation->TestAttr("STYLES")) return;
  CurveLook look;
  ReadCurveStyles(*annotation, look);
  if (!look.has_font) return;
  record.Color = {look.colour.red, look.colour.green, look.colour.blue};
  record.LineWidth = look.width;
  record.LineType = VRNStepAttrCurveStyleImp::MappingStrPattern(look.font);
}

}  // namespace pelorin

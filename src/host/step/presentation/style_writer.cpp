/*
 * Writes styles as instances that equal values share, and makes the styled items and
 * invisibilities that use them. One StyleWriter is attached to each model that needs it, and its
 * Write overloads build from the assignment down to the colour. If the schema has no styled items
 * the style functions return null, and the functions for styled items accept that null and return
 * it in turn.
 */
#include "host/step/presentation/style_writer.h"

#include <array>
#include <map>

#include "host/step/presentation/predefined.h"
#include "host/step/schema_limits.h"

namespace pelorin {
namespace {

constexpr double kMarkerSize = 2;
constexpr Colour kDefaultColour{0, 0, 0};  // curve and point styles must have one

// The instance of each distinct value, made when it is first asked for.
template <class Key>
class SharedInstances {
 public:
  // `make` runs on a miss only. It may fill other maps meanwhile, and the reference stays good
  // because a std::map does not move its elements. A null result is not remembered: the next
  // request tries again.
  template <class Maker>
  SdaiAppInstance* Get(const Key& key, Maker make) {
    SdaiAppInstance*& instance = instances_[key];
    if (!instance) instance = make();
    return instance;
  }

 private:
  std::map<Key, SdaiAppInstance*> instances_;
};

class StyleWriter {
 public:
  explicit StyleWriter(SdaiModel& model) : model_(model) {}

  SdaiAppInstance* Write(const Colour& colour) {
    // Keyed by the exact components, so 0.5 and 0.5000001 make two instances. A colour that STEP
    // knows by name is written by that name, and any other by its components.
    return colours_.Get({colour.red, colour.green, colour.blue}, [&] {
      if (const auto name = PredefinedName(colour))
        return Make(model_, "DRAUGHTING_PRE_DEFINED_COLOUR").Set("NAME", *name);
      return Make(model_, "COLOUR_RGB")
          .Set("NAME", "")
          .Set("RED", colour.red)
          .Set("GREEN", colour.green)
          .Set("BLUE", colour.blue);
    });
  }

  SdaiAppInstance* Write(LineType font) {
    return fonts_.Get(font, [&] {
      return Make(model_, "DRAUGHTING_PRE_DEFINED_CURVE_FONT")
          .Set("NAME", VRNStepAttrCurveStyleImp::FontName(font));
    });
  }

  SdaiAppInstance* Write(const SurfaceStyle& style) {
    // The colour is written before the lookup because its index is part of the key. Equal colours
    // share an instance and hence an index, so the key needs no components. Transparency belongs
    // in it too: opaque red and half-transparent red are two usages.
    SdaiAppInstance* colour = Write(style.colour);
    return surfaces_.Get({colour->Index(), style.transparency}, [&] {
      SdaiAppInstance* fill = WriteFill(colour);
      SdaiAppInstance* rendering = WriteRendering(colour, style.transparency);
      SdaiAppInstance* side =
          Make(model_, "SURFACE_SIDE_STYLE").Set("NAME", "").Set("STYLES", {fill, rendering});
      // StyleDecoder treats any side but NEGATIVE as the front, so BOTH is read back as the face's
      // look.
      return Make(model_, "SURFACE_STYLE_USAGE").Set("SIDE", SdaiEnum("BOTH")).Set("STYLE", side);
    });
  }

  SdaiAppInstance* Write(const CurveStyle& style) {
    SdaiAppInstance* colour = Write(style.colour.value_or(kDefaultColour));
    SdaiAppInstance* font = Write(style.font);
    // The measure written below must be positive. Replacing the width before the lookup also lets
    // 0, -1 and the default itself share one curve style.
    const double width = style.width > 0 ? style.width : CurveStyle::kDefaultWidth;
    return curves_.Get({colour->Index(), style.font, width}, [&] {
      return Make(model_, "CURVE_STYLE")
          .Set("NAME", " ")
          .Set("CURVE_FONT", font)
          .Set("CURVE_WIDTH", Typed("POSITIVE_LENGTH_MEASURE", width))
          .Set("CURVE_COLOUR", colour);
    });
  }

  SdaiAppInstance* Write(const PointStyle& style) {
    // A point without a colour shares its instance with one that is explicitly black.
    SdaiAppInstance* colour = Write(style.colour.value_or(kDefaultColour));
    return points_.Get({colour->Index(), style.marker}, [&] {
      SdaiAppInstance* marker = WriteMarker(style.marker);
      return Make(model_, "POINT_STYLE")
          .Set("NAME", "")
          .Set("MARKER", marker)
          .Set("MARKER_SIZE", Typed("POSITIVE_LENGTH_MEASURE", kMarkerSize))
          .Set("MARKER_COLOUR", colour);
    });
  }

  SdaiAppInstance* Write(const Style& style) {
    // The members are written first, and their addresses form the key. Equal styles get the same
    // members from the caches above and so the same assignment. An empty style gives three nulls,
    // which is a key like any other, so one NULL_STYLE assignment serves all of them.
    const std::array members{style.surface ? Write(*style.surface) : nullptr,
                             style.curve ? Write(*style.curve) : nullptr,
                             style.point ? Write(*style.point) : nullptr};
    return assignments_.Get(members, [&] {
      const SdaiBuilder assignment = Make(model_, "PRESENTATION_STYLE_ASSIGNMENT");
      return style.IsEmpty() ? assignment.Add("STYLES", Typed("NULL_STYLE", SdaiEnum("NULL")))
                             : assignment.Set("STYLES", members);
    });
  }

 private:
  SdaiAppInstance* WriteFill(const SdaiAppInstance* colour) {
    SdaiAppInstance* fill_colour =
        Make(model_, "FILL_AREA_STYLE_COLOUR").Set("NAME", "").Set("FILL_COLOUR", colour);
    SdaiAppInstance* fill =
        Make(model_, "FILL_AREA_STYLE").Set("NAME", "").Add("FILL_STYLES", fill_colour);
    return Make(model_, "SURFACE_STYLE_FILL_AREA").Set("FILL_AREA", fill);
  }

  SdaiAppInstance* WriteRendering(const SdaiAppInstance* colour, double transparency) {
    // Opaque styles return before the schema is asked, so its message concerns only models that do
    // use transparency. When the schema lacks it, the colour still goes out through the fill.
    if (transparency <= 0 ||
        !SchemaHolds(model_, "SURFACE_STYLE_TRANSPARENT", "VRNStepMsg.Exp.NoTransparency")) {
      return nullptr;
    }
    SdaiAppInstance* transparent =
        Make(model_, "SURFACE_STYLE_TRANSPARENT").Set("TRANSPARENCY", transparency);
    return Make(model_, "SURFACE_STYLE_RENDERING_WITH_PROPERTIES")
        .Set("RENDERING_METHOD", SdaiEnum("NORMAL_SHADING"))
        .Set("SURFACE_COLOUR", colour)
        .Add("PROPERTIES", transparent);
  }

  SdaiAppInstance* WriteMarker(PointMarker marker) {
    // The specific symbol is preferred; if TryMake yields nothing, the general marker takes the
    // same name.
    SdaiBuilder symbol = TryMake(model_, "PRE_DEFINED_POINT_MARKER_SYMBOL");
    if (!symbol) symbol = Make(model_, "PRE_DEFINED_MARKER");
    return symbol.Set("NAME", VRNStepAttrPointStyle::MarkerName(marker));
  }

  SdaiModel& model_;
  SharedInstances<std::array<double, 3>> colours_;
  SharedInstances<LineType> fonts_;
  SharedInstances<std::pair<std::uint32_t, double>> surfaces_;
  SharedInstances<std::tuple<std::uint32_t, LineType, double>> curves_;
  SharedInstances<std::pair<std::uint32_t, PointMarker>> points_;
  SharedInstances<std::array<SdaiAppInstance*, 3>> assignments_;
};

template <class Value>
SdaiAppInstance* WriteShared(SdaiModel& model, const Value& value) {
  // The schema is asked first, so a model that cannot hold styles never gets a StyleWriter.
  return HoldsPresentation(model) ? model.Attached<StyleWriter>().Write(value) : nullptr;
}

}  // namespace

bool HoldsPresentation(SdaiModel& model) {
  return SchemaHolds(model, "STYLED_ITEM", "VRNStepMsg.Exp.NoColours");
}

SdaiAppInstance* CreateSdaiPSA(SdaiModel& model, const Style& style) {
  return WriteShared(model, style);
}

SdaiAppInstance* Create_Colour(SdaiModel& model, const SurfaceStyle& style,
                               const SdaiAppInstance* occurrence_shape) {
  // Without an occurrence the result is the shared plain assignment, so it must not be altered for
  // one item.
  if (!occurrence_shape) return CreateSdaiPSA(model, {.surface = style});
  SdaiAppInstance* usage = WriteShared(model, style);
  if (!usage) return nullptr;
  // This assignment is made anew on each call, and just the surface usage inside it is shared. The
  // shape given as its context is what StyleScopes resolves to an occurrence when the file is
  // read.
  return Make(model, "PRESENTATION_STYLE_BY_CONTEXT")
      .Add("STYLES", usage)
      .Set("STYLE_CONTEXT", occurrence_shape);
}

SdaiAppInstance* CreateSdaiStyledItem(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* assignment,
                                      const SdaiAppInstance* item) {
  return CreateSdaiOverRidingSI(model, name, assignment, item, nullptr);
}

SdaiAppInstance* CreateSdaiOverRidingSI(SdaiModel& model, std::string_view name,
                                        const SdaiAppInstance* assignment,
                                        const SdaiAppInstance* item,
                                        const SdaiAppInstance* over_ridden) {
  // A null assignment comes from a schema without styled items, so callers can pass the result of
  // CreateSdaiPSA or Create_Colour straight on. A null `over_ridden` is no failure and gives a
  // plain styled item.
  if (!assignment || !item) return nullptr;
  const SdaiBuilder styled_item =
      over_ridden ? Make(model, "OVER_RIDING_STYLED_ITEM").Set("OVER_RIDDEN_STYLE", over_ridden)
                  : Make(model, "STYLED_ITEM");
  return styled_item.Set("NAME", name).Add("STYLES", assignment).Set("ITEM", item);
}

SdaiAppInstance* CreateSdaiInvisibility(SdaiModel& model, const SdaiAppInstance* hidden) {
  // Null is tested first, so having nothing to hide does not bring up the schema's message.
  if (!hidden || !HoldsPresentation(model)) return nullptr;
  return Make(model, "INVISIBILITY").Add("INVISIBLE_ITEMS", hidden);
}

}  // namespace pelorin

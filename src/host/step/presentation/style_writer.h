// Writes the instances of styles. Equal colours, fonts and styles are one instance in a model.
//
// In a schema without colours every writer gives null, and the user is told once what is lost. A
// writer that is given a null style or item gives null too, so calls chain without tests.
#pragma once

#include <span>
#include <string_view>

#include "host/document/style.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// Whether the schema has colours; ask only when there is something to lose.
bool HoldsPresentation(SdaiModel& model);

// The PRESENTATION_STYLE_ASSIGNMENT of a style, with all that it needs: for a curve,
// CreateSdaiPSA(model, {.curve = CurveStyle{colour, font, width}}). An empty one is a null style.
SdaiAppInstance* CreateSdaiPSA(SdaiModel& model, const Style& style);

// The style assignment of a surface colour. With `occurrence_shape`, the representation of an
// occurrence's shape, it holds for that occurrence alone, whether or not a styled item uses it.
SdaiAppInstance* Create_Colour(SdaiModel& model, const SurfaceStyle& style,
                               const SdaiAppInstance* occurrence_shape = nullptr);

SdaiAppInstance* CreateSdaiStyledItem(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* assignment,
                                      const SdaiAppInstance* item);
// A plain styled item when there is none to over-ride.
SdaiAppInstance* CreateSdaiOverRidingSI(SdaiModel& model, std::string_view name,
                                        const SdaiAppInstance* assignment,
                                        const SdaiAppInstance* item,
                                        const SdaiAppInstance* over_ridden);
// Of styled items, layers or representations.
SdaiAppInstance* CreateSdaiInvisibility(SdaiModel& model, const SdaiAppInstance* hidden);

}  // namespace pelorin

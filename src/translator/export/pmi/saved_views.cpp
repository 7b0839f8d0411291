// Saved views: a draughting model each, with its camera, the annotations it shows and the geometry
// it shows; and the default view, which says which annotations are visible.
#include <cmath>
#include <set>

#include "host/exchange/validation_properties.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

constexpr std::string_view kDefaultView = "default saved view";

void AddShown(const AnnotationRow& row, SdaiAppInstance& view,
              std::set<const SdaiAppInstance*>& shown) {
  if (shown.insert(row.Shown()).second) view.AddMember("ITEMS", row.Shown());
}

SdaiAppInstance* WriteCamera(Conversion& conversion, const SavedView& view) {
  if (!view.camera) return nullptr;
  const auto& [placement, type] = *view.camera;
  // A camera read from a file states no distance: that to its target is the one.
  const double distance =
      type.distance > 0 ? type.distance : Distance(placement.position, placement.target);
  if (!(distance > 0) && !(type.angle > 0)) return nullptr;
  const bool finite = IsFinite(placement.position) && IsFinite(placement.direction) &&
                      IsFinite(placement.up) && IsFinite(placement.target) &&
                      std::isfinite(type.distance) && std::isfinite(type.angle);
  if (!finite) return nullptr;
  SdaiAppInstance* clipping = nullptr;
  if (view.clipping_plane && view.clipping_plane->Frame().IsFinite() &&
      (VRNStepTools::IsAP203Ed2Requested() || VRNStepTools::IsAP242Requested())) {
    clipping = CreateSdaiPlane(conversion.model, view.name, *view.clipping_plane);
  }
  return CreateCameraModel3D(conversion.model, view.name, placement, type.projection, type.distance,
                             type.angle * VRNPI / 180, clipping);
}

// The representation of what the view shows of the part, with its length and area.
// Without a measure of the part, the size of a view of all of it is not stated.
std::pair<SdaiAppInstance*, std::optional<std::pair<double, double>>> ShownGeometry(
    Conversion& conversion, const SavedView& view) {
  if (view.geometry) {
    std::vector<SdaiAppInstance*> items;
    for (const int id : *view.geometry) {
      if (SdaiAppInstance* instance = conversion.LinkedInstance(id)) items.push_back(instance);
    }
    // A subset of which nothing was written shows the whole part.
    if (!items.empty()) {
      return {CreateSdaiShapeRepresentation(conversion.model, view.name, items, conversion.context),
              conversion.MeasureLinks(*view.geometry, LinkOwner::kSavedView)};
    }
  }
  const VRNDXGvp& part = VRNDXGvp::GetLastGeometricProperties();
  if (!part.IsInitialized()) return {conversion.PartRepresentation(), std::nullopt};
  return {conversion.PartRepresentation(),
          std::pair{part.length.value_or(0), part.area.value_or(0) + part.shell_area.value_or(0)}};
}

}  // namespace

void WriteCapture(Conversion& conversion, const SavedView& view) {
  SdaiModel& model = conversion.model;
  SdaiAppInstance* capture = CreateSdaiDraughtingModel(model, view.name, conversion.context, true);
  ++conversion.captures;
  if (VRNStepTools::IsAP242Requested()) {
    CreateSdaiMechanicalDesignAndDraughtingRelationship(model, view.name, "", capture,
                                                        conversion.main_model);
  } else {
    CreateSdaiMechanicalDesignAndDraughtingRelationship(model, view.name, "", conversion.main_model,
                                                        capture);
  }
  capture->AddMember("ITEMS", WriteCamera(conversion, view));

  std::set<const SdaiAppInstance*> shown;
  for (const std::uint32_t rank : view.annotations) {
    if (const AnnotationRow* row = conversion.RowOf(rank)) AddShown(*row, *capture, shown);
  }
  const auto [representation, size] = ShownGeometry(conversion, view);
  capture->AddMember("ITEMS", CreateSdaiMappedItem(model, view.name, representation));
  WriteCaptureProperty(conversion, capture, static_cast<int>(shown.size()), size);
}

void WriteDefaultCapture(Conversion& conversion) {
  SdaiAppInstance* view =
      CreateSdaiDraughtingModel(conversion.model, kDefaultView, conversion.context, true);
  std::set<const SdaiAppInstance*> shown;
  for (const AnnotationRow& row : conversion.rows) {
    if (row.node->visible) AddShown(row, *view, shown);
  }
  WriteCaptureProperty(conversion, view, static_cast<int>(shown.size()), std::nullopt);
  conversion.default_view = view;
}

}  // namespace pelorin::pmi

// The instances of graphic annotations, their planes, and the saved views that show them. Lengths
// are given in mm and written in the output unit; angles in radians. Each writer gives null when
// the schema lacks its entity.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/document/annotations.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// A DRAUGHTING_MODEL with no items yet. One that is to bear properties is also a characterized
// object, as the schema allows.
SdaiAppInstance* CreateSdaiDraughtingModel(SdaiModel& model, std::string_view name,
                                           const SdaiAppInstance* context,
                                           bool characterized = false);

SdaiAppInstance* CreateSdaiPlane(SdaiModel& model, std::string_view name,
                                 const VRNMathPlane& plane);
// `style` is the plane's style assignment; `elements` may be empty.
SdaiAppInstance* CreateSdaiAnnotationPlane(SdaiModel& model, std::string_view name,
                                           const SdaiAppInstance* style,
                                           const SdaiAppInstance* plane,
                                           std::span<SdaiAppInstance* const> elements);

// The instance types that the import recognises.
enum class AnnotationOccurrenceKind : std::uint8_t {
  kTessellated,  // of a tessellated geometric set
  kCurve,        // of a curve set that a callout holds
  kPlain,        // of a curve set, in a schema without callouts
};

// A styled annotation occurrence of the set. With `over_ridden` it over-rides that occurrence's
// style for the set's items.
SdaiAppInstance* CreateSdaiAnnotationOccurrence(SdaiModel& model, AnnotationOccurrenceKind kind,
                                                std::string_view name, const SdaiAppInstance* style,
                                                const SdaiAppInstance* set,
                                                const SdaiAppInstance* over_ridden = nullptr);
SdaiAppInstance* CreateSdaiAnnotationDraughting_Callout(SdaiModel& model, std::string_view name,
                                                        const SdaiAppInstance* occurrence);
SdaiAppInstance* CreateSdaiAnnotationDraughting_Callout_Relationship(
    SdaiModel& model, std::string_view name, const SdaiAppInstance* relating,
    const SdaiAppInstance* related);
SdaiAppInstance* CreateSdaiCharacterizedItemWithinRepresentation(SdaiModel& model,
                                                                 std::string_view name,
                                                                 const SdaiAppInstance* item,
                                                                 const SdaiAppInstance* rep);

SdaiAppInstance* CreateSdaiGeometricItemSpecificUsage(SdaiModel& model, std::string_view name,
                                                      std::string_view description,
                                                      const SdaiAppInstance* aspect,
                                                      const SdaiAppInstance* representation,
                                                      const SdaiAppInstance* item);
SdaiAppInstance* CreateSdaiDraughtingModelItemAssociation(SdaiModel& model, std::string_view name,
                                                          std::string_view description,
                                                          const SdaiAppInstance* aspect,
                                                          const SdaiAppInstance* draughting_model,
                                                          const SdaiAppInstance* item);
// A MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP, or a plain REPRESENTATION_RELATIONSHIP in a
// schema without it.
SdaiAppInstance* CreateSdaiMechanicalDesignAndDraughtingRelationship(SdaiModel& model,
                                                                     std::string_view name,
                                                                     std::string_view description,
                                                                     const SdaiAppInstance* first,
                                                                     const SdaiAppInstance* second);

// The geometry of another representation, at the origin.
SdaiAppInstance* CreateSdaiMappedItem(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* representation);

SdaiAppInstance* CreateSdaiPolyline(SdaiModel& model, std::string_view name,
                                    std::span<SdaiAppInstance* const> points);
// A circle in the plane, about a centre given in the plane's coordinates, trimmed from `start` to
// `end`, anticlockwise.
SdaiAppInstance* CreateSdaiTrimmedCircle(SdaiModel& model, std::string_view name,
                                         const VRNMathPlane& plane, const PlaneArc& arc);

// A camera whose eye, target and window give back the placement when the file is read: the window
// is sized for the field of view that readers assume. With a clipping plane, a camera that clips.
SdaiAppInstance* CreateCameraModel3D(SdaiModel& model, std::string_view name,
                                     const CameraPlacement& placement, Projection projection,
                                     double distance, double angle,
                                     const SdaiAppInstance* clipping_plane = nullptr);

// The view that a reader shows first: the draughting model `view`, which receives a camera when it
// has none, for the part's shape. The one that exists already for that model is given again.
SdaiAppInstance* CreateOrRetrieveSdaiDefaultModelGeometricView(SdaiModel& model,
                                                               SdaiAppInstance* view,
                                                               SdaiAppInstance* camera,
                                                               const SdaiAppInstance* shape);

}  // namespace pelorin

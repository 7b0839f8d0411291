/*
 * Builds the STEP instances of annotations and saved views through chained calls on builders,
 * which convert to the instance they made. Where the schema may lack an entity, TryMake stands in
 * for Make, and the writer then gives null or falls back to a plainer entity. Writers that test
 * their references do so before they make anything, so a refused call leaves no half-filled
 * instance in the model. CreateOrRetrieveSdaiDefaultModelGeometricView changes its input too: it
 * may add a camera to the view it is given.
 */
#include "host/step/annotation_writers.h"

#include <cmath>

#include "host/step/placements.h"
#include "host/step/units.h"

namespace pelorin {
namespace {

// Readers move the eye back from the target until the window's diagonal fills this half angle.
constexpr double kReaderHalfAngle = 13.5 * VRNPI / 180;
// The window's sides are as 4 to 3, and its diagonal is 5.
constexpr double kWindowWidth = 0.8;
// Both sides are fractions of the diagonal, and 0.8 and 0.6 squared add up to 1: a diagonal of 10
// gives a window of 8 by 6.
constexpr double kWindowHeight = 0.6;

// Divides, since the unit is given as the millimetres it holds: at 25.4 mm to the unit, 50.8 mm is
// written as 2.
double Written(double millimetres) { return millimetres / MillimetresPerOutputUnit(); }

// Where nobody says from where the part is seen: from above, at the origin.
constexpr CameraPlacement kNeutralCamera{
    .position = {0, 0, 100}, .direction = {0, 0, -1}, .up = {0, 1, 0}, .target = {0, 0, 0}};

// In a schema without the clipping camera the result is a plain one, so the view keeps its camera
// while the clipping plane goes unwritten.
SdaiBuilder MakeCamera(SdaiModel& model, std::string_view name, const SdaiAppInstance* clipping) {
  if (!clipping) return Make(model, "CAMERA_MODEL_D3");
  SdaiBuilder camera = TryMake(model, "CAMERA_MODEL_D3_MULTI_CLIPPING");
  if (!camera) return Make(model, "CAMERA_MODEL_D3");
  return camera.Add("SHAPE_CLIPPING", clipping).Set("NAME", name);
}

// The name of a characterized object, which dictionaries may keep apart from another part's.
SdaiBuilder Characterized(SdaiBuilder instance, std::string_view name) {
  // The empty builder of a missing entity passes through untouched. An entity that declares both
  // attributes gets the name in both.
  if (!instance) return instance;
  return instance.SetIfDeclared("NAME_CO", name).SetIfDeclared("NAME", name);
}

}  // namespace

SdaiAppInstance* CreateSdaiDraughtingModel(SdaiModel& model, std::string_view name,
                                           const SdaiAppInstance* context, bool characterized) {
  SdaiBuilder draughting_model(nullptr);
  if (characterized) {
    // The supertype to combine with depends on the schema: CHARACTERIZED_REPRESENTATION where the
    // dictionary knows it, CHARACTERIZED_OBJECT otherwise.
    draughting_model = model.GetEntityDefinition("CHARACTERIZED_REPRESENTATION")
                           ? TryMake(model, "CHARACTERIZED_REPRESENTATION+DRAUGHTING_MODEL")
                           : TryMake(model, "CHARACTERIZED_OBJECT+DRAUGHTING_MODEL");
  } else {
    draughting_model = TryMake(model, "DRAUGHTING_MODEL");
  }
  // The builder goes in by value, but the names land in the instance it refers to, so the returned
  // builder is not needed.
  if (characterized) Characterized(draughting_model, name);
  // This chain runs even when the entity is missing, so it relies on an empty builder accepting
  // Set and converting to null. ITEMS is written as an empty list, not left unset.
  return draughting_model.Set("NAME", name).Set("ITEMS", {}).Set("CONTEXT_OF_ITEMS", context);
}

SdaiAppInstance* CreateSdaiPlane(SdaiModel& model, std::string_view name,
                                 const VRNMathPlane& plane) {
  return Make(model, "PLANE")
      .Set("NAME", name)
      .Set("POSITION", CreateSdaiAxis2Placement3D(model, "", plane.Frame()));
}

SdaiAppInstance* CreateSdaiAnnotationPlane(SdaiModel& model, std::string_view name,
                                           const SdaiAppInstance* style,
                                           const SdaiAppInstance* plane,
                                           std::span<SdaiAppInstance* const> elements) {
  SdaiBuilder annotation_plane = TryMake(model, "ANNOTATION_PLANE");
  if (!annotation_plane) return nullptr;
  annotation_plane.Set("NAME", name).Add("STYLES", style).Set("ITEM", plane);
  // Without elements the attribute stays unset; setting the empty span would store an empty list
  // instead.
  if (!elements.empty()) annotation_plane.Set("ELEMENTS", elements);
  return annotation_plane;
}

SdaiAppInstance* CreateSdaiAnnotationOccurrence(SdaiModel& model, AnnotationOccurrenceKind kind,
                                                std::string_view name, const SdaiAppInstance* style,
                                                const SdaiAppInstance* set,
                                                const SdaiAppInstance* over_ridden) {
  using enum AnnotationOccurrenceKind;
  std::string_view entity;
  // Names joined by a plus form one complex instance. CHARACTERIZED_OBJECT is named just for the
  // curve and plain kinds that over-ride nothing.
  if (over_ridden) {
    entity = kind == kTessellated ? "ANNOTATION_OCCURRENCE+OVER_RIDING_STYLED_ITEM+"
                                    "TESSELLATED_ANNOTATION_OCCURRENCE"
             : kind == kCurve     ? "ANNOTATION_CURVE_OCCURRENCE+OVER_RIDING_STYLED_ITEM"
                                  : "ANNOTATION_OCCURRENCE+OVER_RIDING_STYLED_ITEM";
  } else {
    entity = kind == kTessellated ? "TESSELLATED_ANNOTATION_OCCURRENCE"
             : kind == kCurve     ? "ANNOTATION_CURVE_OCCURRENCE+CHARACTERIZED_OBJECT"
                                  : "ANNOTATION_OCCURRENCE+CHARACTERIZED_OBJECT";
  }
  // Tested before TryMake, so that no occurrence without style or geometry stays behind in the
  // model.
  if (!style || !set) return nullptr;
  const SdaiBuilder occurrence = TryMake(model, entity);
  if (!occurrence) return nullptr;
  Characterized(occurrence.Set("NAME", name), name).Add("STYLES", style).Set("ITEM", set);
  // OVER_RIDDEN_STYLE comes with OVER_RIDING_STYLED_ITEM, so this condition must stay the same as
  // the one that chose the entity name above.
  if (over_ridden) occurrence.Set("OVER_RIDDEN_STYLE", over_ridden);
  return occurrence;
}

SdaiAppInstance* CreateSdaiAnnotationDraughting_Callout(SdaiModel& model, std::string_view name,
                                                        const SdaiAppInstance* occurrence) {
  // A callout without an occurrence would have nothing in CONTENTS, so none is made.
  if (!occurrence) return nullptr;
  return TryMake(model, "DRAUGHTING_CALLOUT").Set("NAME", name).Add("CONTENTS", occurrence);
}

SdaiAppInstance* CreateSdaiAnnotationDraughting_Callout_Relationship(
    SdaiModel& model, std::string_view name, const SdaiAppInstance* relating,
    const SdaiAppInstance* related) {
  // Both ends are needed: a caller whose callout could not be made passes null here and gets null
  // back.
  if (!relating || !related) return nullptr;
  return TryMake(model, "DRAUGHTING_CALLOUT_RELATIONSHIP")
      .Set("NAME", name)
      .Set("DESCRIPTION", "")
      .Set("RELATING_DRAUGHTING_CALLOUT", relating)
      .Set("RELATED_DRAUGHTING_CALLOUT", related);
}

SdaiAppInstance* CreateSdaiCharacterizedItemWithinRepresentation(SdaiModel& model,
                                                                 std::string_view name,
                                                                 const SdaiAppInstance* item,
                                                                 const SdaiAppInstance* rep) {
  if (!item || !rep) return nullptr;
  // The name goes in first, through Characterized, because the dictionary decides whether it
  // belongs in NAME_CO, NAME or both.
  return Characterized(TryMake(model, "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION"), name)
      .Set("ITEM", item)
      .Set("REP", rep);
}

SdaiAppInstance* CreateSdaiGeometricItemSpecificUsage(SdaiModel& model, std::string_view name,
                                                      std::string_view description,
                                                      const SdaiAppInstance* aspect,
                                                      const SdaiAppInstance* representation,
                                                      const SdaiAppInstance* item) {
  // Aspect, representation and item are required together, as the instance says that the aspect is
  // shown by that item within that representation.
  if (!aspect || !representation || !item) return nullptr;
  return TryMake(model, "GEOMETRIC_ITEM_SPECIFIC_USAGE")
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("DEFINITION", aspect)
      .Set("USED_REPRESENTATION", representation)
      .Set("IDENTIFIED_ITEM", item);
}

SdaiAppInstance* CreateSdaiDraughtingModelItemAssociation(SdaiModel& model, std::string_view name,
                                                          std::string_view description,
                                                          const SdaiAppInstance* aspect,
                                                          const SdaiAppInstance* draughting_model,
                                                          const SdaiAppInstance* item) {
  // The attributes are those of the geometric usage above; here USED_REPRESENTATION is the
  // draughting model, so `item` should be one of that model's items.
  if (!aspect || !draughting_model || !item) return nullptr;
  return TryMake(model, "DRAUGHTING_MODEL_ITEM_ASSOCIATION")
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("DEFINITION", aspect)
      .Set("USED_REPRESENTATION", draughting_model)
      .Set("IDENTIFIED_ITEM", item);
}

SdaiAppInstance* CreateSdaiMechanicalDesignAndDraughtingRelationship(
    SdaiModel& model, std::string_view name, std::string_view description,
    const SdaiAppInstance* first, const SdaiAppInstance* second) {
  if (!first || !second) return nullptr;
  // The calls that follow suit either entity, since they set just the attributes that the plain
  // relationship has as well.
  SdaiBuilder relationship = TryMake(model, "MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP");
  if (!relationship) relationship = Make(model, "REPRESENTATION_RELATIONSHIP");
  return relationship.Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("REP_1", first)
      .Set("REP_2", second);
}

SdaiAppInstance* CreateSdaiMappedItem(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* representation) {
  if (!representation) return nullptr;
  // The origin is the representation's own placement, where it has one.
  const SdaiAppInstance* origin = nullptr;
  // The first 3D axis placement among the items wins, and later ones are ignored.
  for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances()) {
    if (item->IsKindOf("AXIS2_PLACEMENT_3D")) {
      origin = item;
      break;
    }
  }
  // The placement made here is referred to by the map alone; it is not added to the
  // representation's ITEMS.
  if (!origin) origin = CreateSdaiAxis2Placement3D(model, name);
  const SdaiAppInstance* map = Make(model, "REPRESENTATION_MAP")
                                   .Set("MAPPING_ORIGIN", origin)
                                   .Set("MAPPED_REPRESENTATION", representation);
  // Mapping carries the origin onto the target, a placement made with the defaults. If the
  // representation's own placement is unrotated at (10, 0, 0), its point (12, 0, 0) therefore
  // appears at (2, 0, 0).
  return Make(model, "MAPPED_ITEM")
      .Set("NAME", name)
      .Set("MAPPING_SOURCE", map)
      .Set("MAPPING_TARGET", CreateSdaiAxis2Placement3D(model, name));
}

SdaiAppInstance* CreateSdaiPolyline(SdaiModel& model, std::string_view name,
                                    std::span<SdaiAppInstance* const> points) {
  // Null points are left out of the list, as in other list values, so the polyline then joins
  // their neighbours directly.
  return Make(model, "POLYLINE").Set("NAME", name).Set("POINTS", points);
}

SdaiAppInstance* CreateSdaiTrimmedCircle(SdaiModel& model, std::string_view name,
                                         const VRNMathPlane& plane, const PlaneArc& arc) {
  // Keeps the plane's axes and moves the origin to the arc's centre. For a plane through (0, 0, 5)
  // with the model's axes, a centre of (2, 3) puts the circle at (2, 3, 5).
  const VRNMathTransformation frame(plane.Frame().GetMatrix(), plane.EvalPoint(arc.centre));
  const SdaiAppInstance* circle = Make(model, "CIRCLE")
                                      .Set("NAME", name)
                                      .Set("POSITION", CreateSdaiAxis2Placement3D(model, "", frame))
                                      .Set("RADIUS", Written(arc.radius));
  // The trims are angles on the circle, counted from the x axis of its placement: 0 and pi/2 with
  // agreeing sense give the quarter from x to y. They carry a type name because a trim may also be
  // a point, and PARAMETER says which form counts.
  return Make(model, "TRIMMED_CURVE")
      .Set("NAME", name)
      .Set("BASIS_CURVE", circle)
      .Add("TRIM_1", Typed("PARAMETER_VALUE", arc.start))
      .Add("TRIM_2", Typed("PARAMETER_VALUE", arc.end))
      .Set("SENSE_AGREEMENT", true)
      .Set("MASTER_REPRESENTATION", SdaiEnum("PARAMETER"));
}

SdaiAppInstance* CreateCameraModel3D(SdaiModel& model, std::string_view name,
                                     const CameraPlacement& placement, Projection projection,
                                     double distance, double /*angle*/,
                                     const SdaiAppInstance* clipping_plane) {
  // A direction of zero length cannot be normalized, so the camera then looks down the z axis.
  const VRNMathVector direction = Normalized(placement.direction).value_or(VRNMathVector{0, 0, -1});
  double to_target = Distance(placement.position, placement.target);
  // Written as a negation so that a NaN distance is caught as well as zero. The fallback is the
  // given distance, then 1 mm, which keeps the window from shrinking to nothing.
  if (!(to_target > 0)) to_target = distance > 0 ? distance : 1;
  // The window spans the reader's field of view at the target: 100 mm away, the diagonal is 2 *
  // 100 * tan(13.5 degrees), about 48.0 mm, and the window about 38.4 by 28.8 mm.
  const double diagonal = 2 * to_target * std::tan(kReaderHalfAngle);
  // The reader takes the axis and the cross product of axis and reference as up.
  const std::optional<VRNMathVector> reference = Normalized(Cross(placement.up, direction));

  const SdaiAppInstance* window_placement =
      CreateSdaiAxis2Placement3D(model, "", {0, 0, 0}, VRNMathVector{0, 0, 1}, {{1, 0, 0}});
  const SdaiAppInstance* window = Make(model, "PLANAR_BOX")
                                      .Set("NAME", "")
                                      .Set("SIZE_IN_X", Written(kWindowWidth * diagonal))
                                      .Set("SIZE_IN_Y", Written(kWindowHeight * diagonal))
                                      .Set("PLACEMENT", window_placement);
  // The projection point is the origin of the view's own system, which is placed at the eye below,
  // and the view plane lies at the target, where the window was measured. The front and back
  // planes have distances, but their clipping is off, so they cut nothing away.
  const SdaiAppInstance* volume =
      Make(model, "VIEW_VOLUME")
          .Set("PROJECTION_TYPE",
               SdaiEnum(projection == Projection::kCentral ? "CENTRAL" : "PARALLEL"))
          .Set("PROJECTION_POINT", CreateSdaiCartesianPoint(model, "", {0, 0, 0}))
          .Set("VIEW_PLANE_DISTANCE", Written(to_target))
          .Set("FRONT_PLANE_DISTANCE", 0.)
          .Set("FRONT_PLANE_CLIPPING", false)
          .Set("BACK_PLANE_DISTANCE", Written(2 * to_target))
          .Set("BACK_PLANE_CLIPPING", false)
          .Set("VIEW_VOLUME_SIDES_CLIPPING", false)
          .Set("VIEW_WINDOW", window);
  return MakeCamera(model, name, clipping_plane)
      .Set("NAME", name)
      .Set("VIEW_REFERENCE_SYSTEM",
           CreateSdaiAxis2Placement3D(model, "", placement.position, direction, reference))
      .Set("PERSPECTIVE_OF_VOLUME", volume);
}

// A camera that is passed in is not added to the view's items here, so the caller must have put it
// there. When a view exists already, the given camera and shape are ignored.
SdaiAppInstance* CreateOrRetrieveSdaiDefaultModelGeometricView(SdaiModel& model,
                                                               SdaiAppInstance* view,
                                                               SdaiAppInstance* camera,
                                                               const SdaiAppInstance* shape) {
  // This test comes before any change, so a schema without the entity does not leave the view with
  // a needless camera.
  if (!view || !model.GetEntityDefinition("DEFAULT_MODEL_GEOMETRIC_VIEW")) return nullptr;
  for (SdaiAppInstance* existing : model.GetEntityExtent("DEFAULT_MODEL_GEOMETRIC_VIEW")) {
    // Matched by the draughting model alone, which makes a repeated call for the same view return
    // the same instance.
    if (existing->GetAttr("REP").AsInstance() == view) return existing;
  }
  // The view must show the camera that it names.
  if (!camera) {
    // The zero distance has no effect, since the neutral camera stands 100 mm from its target.
    camera = CreateCameraModel3D(model, view->GetAttr("NAME").Text(), kNeutralCamera,
                                 Projection::kParallel, 0, 0);
    view->AddMember("ITEMS", camera);
  }
  const VRNUnicodeString name = view->GetAttr("NAME").Text();
  return Make(model, "DEFAULT_MODEL_GEOMETRIC_VIEW")
      .Set("NAME", name)
      .SetIfDeclared("NAME_CO", name)
      .Set("ITEM", camera)
      .Set("REP", view)
      .Set("OF_SHAPE", shape);
}

}  // namespace pelorin

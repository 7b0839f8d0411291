/*
 * Turns the annotation planes, draughting models and cameras of a STEP model into view records
 * appended to TableAnno, and gathers the items of the default view. One pass makes a record from
 * each annotation plane that is no placeholder's; another makes one from each related view model,
 * then passes that record through the camera, clipping, geometry and property readers, which fill
 * it in place. The readers share the member units_, so it has to be set for the model at hand
 * before they run. A camera is placed by its view reference system or by its window, depending on
 * where the window and the projection point lie.
 */
#include <cmath>
#include <numbers>

#include "host/exchange/annotation_validation.h"
#include "host/step/placements.h"
#include "translator/pmi_tess_import/pmi/draughting.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

// The eye stands back from the target until the window's diagonal fills 27 degrees.
constexpr double kHalfFieldOfView = 13.5 * std::numbers::pi / 180;

// The origin, then the first and second directions of the frame's xy plane.
VRNMathPlane PlaneOf(const VRNMathTransformation& frame) { return VRNMathPlane(frame); }

// The window of a camera's view volume, in mm.
struct ViewWindow {
  VRNMathPoint origin;
  VRNMathVector axis;
  VRNMathVector reference;
  double sx = 0;
  double sy = 0;

  // How far the eye stands back from the target for the window's diagonal to fill the view.
  double Back() const { return std::sqrt(sx * sx + sy * sy) * 0.5 / std::tan(kHalfFieldOfView); }
};

// A size that is missing counts as 0. With both sizes 0, Back() is 0 and an eye placed by it falls
// on its target. If the placement does not read, origin, axis and reference keep their initial
// values.
ViewWindow ReadWindow(const SdaiAppInstance& window, const UnitFactors& units) {
  ViewWindow read;
  if (const auto frame = VRNStepReadStatedFrame(window.GetAttr("PLACEMENT").AsInstance(), units)) {
    read.origin = frame->GetVector();
    read.axis = frame->GetMatrix().Column(2);
    read.reference = frame->GetMatrix().Column(0);
  }
  read.sx = window.GetAttr("SIZE_IN_X").AsReal().value_or(0) * units.length;
  read.sy = window.GetAttr("SIZE_IN_Y").AsReal().value_or(0) * units.length;
  return read;
}

// The eye looks along the reference system's axis at the view plane.
void CameraFromReferenceSystem(const SdaiAppInstance& camera, const SdaiAppInstance& volume,
                               const ViewWindow& window, const UnitFactors& units,
                               VRNStpQAN& view) {
  const auto system =
      VRNStepReadStatedFrame(camera.GetAttr("VIEW_REFERENCE_SYSTEM").AsInstance(), units);
  if (!system) return;
  // Only a stepping stone: the target is measured from the system's origin, and the eye is then
  // set back from the target. With the origin at 0, direction +z, distance 100 and a 300 by 400
  // window, Back() is 250 / tan(13.5°), about 1041, so the target is at z = 100 and the eye near z
  // = -941.
  view.CameraPosition = system->GetVector();
  view.CameraDirection = system->GetMatrix().Column(2);
  // Third axis times first gives the frame's second axis, so up is the system's y direction.
  view.CameraUp = Cross(view.CameraDirection, system->GetMatrix().Column(0));
  const double distance = volume.GetAttr("VIEW_PLANE_DISTANCE").AsReal().value_or(0) * units.length;
  view.CameraTarget = view.CameraPosition + distance * view.CameraDirection;
  view.CameraPosition = view.CameraTarget - window.Back() * view.CameraDirection;
}

// The eye looks from the projection point at the window's centre; a window of 1000 by 1000 keeps
// it there.
void CameraFromWindow(const VRNMathPoint& projection, const ViewWindow& window, VRNStpQAN& view) {
  view.CameraPosition = projection;
  // The window's axis points towards the eye, so the line of sight runs against it.
  view.CameraDirection = -window.axis;
  view.CameraUp = Cross(window.axis, window.reference);
  // The window's origin is its corner, so half of each size leads to the centre: 300 by 400 at the
  // origin, with reference +x and up +y, gives (150, 200, 0).
  view.CameraTarget =
      window.origin + (window.sx / 2) * window.reference + (window.sy / 2) * view.CameraUp;
  // The sizes are already in mm here, so 1 by 1 in a file in metres also counts as 1000 by 1000.
  // One differing side is enough to move the eye.
  if (window.sx != 1000.0 || window.sy != 1000.0)
    view.CameraPosition = view.CameraTarget - window.Back() * view.CameraDirection;
}

}  // namespace

// Takes the first default view whose representation belongs to the context and ignores later ones.
// The earlier list is dropped first, so a false result leaves it empty.
bool VRNStepSdaiQAN::GetVisiblePMIList(const SdaiAppInstance* context) {
  visible_list_.clear();
  for (const SdaiAppInstance* view : model_->GetEntityExtent("DEFAULT_MODEL_GEOMETRIC_VIEW")) {
    const SdaiAppInstance* shown = view->GetAttr("REP").AsInstance();
    if (!shown || !IsInContext(shown, context)) continue;
    for (const SdaiAppInstance* item : shown->GetAttr("ITEMS").Instances())
      visible_list_.insert(item);
    DeclareDefaultView(shown);
    return true;
  }
  return false;
}

void VRNStepSdaiQAN::BuildPlaneViews(const SdaiAppInstance* context) {
  for (const SdaiAppInstance* drawing : AnnotationModels(*model_, context)) {
    units_ = UnitsOfModel(drawing);
    for (const SdaiAppInstance* item : drawing->GetAttr("ITEMS").Instances()) {
      if (!item->IsKindOf("ANNOTATION_PLANE") || IsAnnotationPlaneOfPlaceHolder(*item)) continue;
      VRNStpQAN view;
      if (const auto frame = VRNStepReadStatedPlane(item->GetAttr("ITEM").AsInstance(), units_))
        view.Plane = PlaneOf(*frame);
      view.PlaneKind = AnnotationPlaneKind::kRead;
      view.flag = kViewFlag;
      view.Name = item->GetAttr("NAME").Text();
      view.Type = "QVEX_QAN_View";
      view.SubType = "QVEX_QAN_SUBTYPE_View";
      for (const SdaiAppInstance* element : item->GetAttr("ELEMENTS").Instances()) {
        // Rank 0 stands for an element without a rank and is left out.
        if (const int rank = RankOf(element)) view.AssociatedAnnotations.push_back(rank);
      }
      TableAnno.push_back(std::move(view));
    }
  }
}

void VRNStepSdaiQAN::BuildSavedViews(const SdaiAppInstance* context) {
  // One record for each view model, however often it is related.
  std::unordered_set<const SdaiAppInstance*> built;
  for (const SdaiAppInstance* relation : model_->GetEntityExtent("REPRESENTATION_RELATIONSHIP")) {
    const SdaiAppInstance* first = relation->GetAttr("REP_1").AsInstance();
    const SdaiAppInstance* second = relation->GetAttr("REP_2").AsInstance();
    const auto name_of = [](const SdaiAppInstance* representation) {
      return Attr(representation, "NAME").AsString().value_or("");
    };
    // The second model is taken as the view. When only the first has a name the two change places,
    // so the named one becomes the view; when both or neither are named, the file's order stands.
    if (!name_of(first).empty() && name_of(second).empty()) std::swap(first, second);
    // The insertion must stay last: a relation that fails an earlier test then does not mark its
    // model as built, and a later relation can still yield the view. The kind tests also come
    // before second is dereferenced.
    if (!IsKindOf(first, "DRAUGHTING_MODEL") || !IsKindOf(second, "DRAUGHTING_MODEL") ||
        !IsInContext(first, context) || !second->GetAttr("ITEMS").IsAggregate() ||
        !built.insert(second).second) {
      continue;
    }
    VRNStpQAN view;
    // Set before the items are walked, since the camera and clipping readers convert with it.
    units_ = UnitsOfModel(second);
    view.Instance = second;
    view.flag = kViewFlag;
    view.Name = second->GetAttr("NAME").Text();
    view.Type = "QVEX_QAN_NonSemantic";
    view.SubType = "QVEX_QAN_SUBTYPE_Group";
    for (const SdaiAppInstance* item : second->GetAttr("ITEMS").Instances()) {
      if (item->IsKindOf("CAMERA_MODEL_D3")) {
        ReadCamera(item, view);
        if (item->IsKindOf("CAMERA_MODEL_D3_MULTI_CLIPPING")) ReadClippingPlanes(*item, view);
      } else if (item->IsKindOf("MAPPED_ITEM")) {
        ReadViewGeometry(item, view);
      } else if (const int rank = RankOf(item)) {
        view.AssociatedAnnotations.push_back(rank);
      }
    }
    ReadViewProperties(view);
    TableAnno.push_back(std::move(view));
  }
}

// Without a view window the record's camera is left as it was. When a model holds several cameras,
// each one that reads overwrites the one before.
void VRNStepSdaiQAN::ReadCamera(const SdaiAppInstance* camera, VRNStpQAN& view) const {
  const SdaiAppInstance* volume = camera->GetAttr("PERSPECTIVE_OF_VOLUME").AsInstance();
  const SdaiAppInstance* window = Attr(volume, "VIEW_WINDOW").AsInstance();
  if (!window) return;
  const VRNMathPoint projection =
      VRNStepReadStatedPoint(volume->GetAttr("PROJECTION_POINT").AsInstance(), units_)
          .value_or(VRNMathPoint{});
  const ViewWindow placed = ReadWindow(*window, units_);
  // Both comparisons are exact, and a projection point that does not read counts as the origin. An
  // axis of +z with a projection point at (0, 0, 500) therefore goes by the window, looking along
  // -z.
  if (placed.axis == VRNMathVector{0, 0, 1} && projection == VRNMathPoint{}) {
    CameraFromReferenceSystem(*camera, *volume, placed, units_, view);
  } else {
    CameraFromWindow(projection, placed, view);
  }
}

// The last plane that clips the view is its plane.
void VRNStepSdaiQAN::ReadClippingPlanes(const SdaiAppInstance& camera, VRNStpQAN& view) const {
  for (const SdaiAppInstance* clipping : camera.GetAttr("SHAPE_CLIPPING").Instances()) {
    // A clipping that does not read as a plane is skipped, so the plane found before it stays.
    if (const auto frame = VRNStepReadStatedPlane(clipping, units_)) {
      view.Plane = PlaneOf(*frame);
      view.PlaneKind = AnnotationPlaneKind::kRead;
    }
  }
}

void VRNStepSdaiQAN::ReadViewGeometry(const SdaiAppInstance* mapped_item, VRNStpQAN& view) {
  // The list starts afresh with each mapped item, so ids from an earlier item of the same view are
  // not kept.
  view.LinkedEntities.clear();
  const SdaiAppInstance* shown =
      mapped_item->GetAttr("MAPPING_SOURCE").GetAttr("MAPPED_REPRESENTATION").AsInstance();
  // A view of a whole product's shape lists no geometry.
  if (!shown || maps_->product_shapes.contains(shown)) return;
  view.IsGeometrySubset = true;
  for (const SdaiAppInstance* item : shown->GetAttr("ITEMS").Instances()) {
    const int id = static_cast<int>(item->GetInstanceId());
    view.LinkedEntities.push_back(id);
    // Solids are also gathered in this member, which is not cleared here and so adds up across
    // views.
    if (item->IsKindOf("MANIFOLD_SOLID_BREP")) ViewSolidIds.insert(id);
  }
}

}  // namespace pelorin

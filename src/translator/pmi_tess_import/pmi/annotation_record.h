// One row of the PMI reader's table: the root, an annotation, a leader of a callout, the view of
// an annotation plane, or a saved view. Lengths are in mm, angles in radians.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/math/plane.h"
#include "host/sdai/sdai.h"
#include "host/step/units.h"

namespace pelorin {

// A centre that still holds this was not read, or not computed.
constexpr VRNMathPoint kNoCentre = {DBL_MAX, DBL_MAX, DBL_MAX};

enum class AnnotationPlaneKind : std::int32_t {
  kNone = 0,
  kRead = 1,       // from an annotation plane, or computed from the geometry
  kPlacement = 2,  // from an axis placement; the geometry is already in the plane's axes
};

// The flag of a record.
constexpr int kConstructedFlag = -2;
constexpr int kAnnotationFlag = -1;
constexpr int kViewFlag = 0;

// An arc's circle, in the coordinates of its record, with the angles of its trim on that circle.
// The table build turns them into angles in the record's plane.
struct ArcCircle {
  VRNMathVector x_axis = {1, 0, 0};
  VRNMathVector y_axis = {0, 1, 0};
};

struct VRNStpQAN {
  VRNStpQAN() = default;
  // For the host's node tree: no leaders, no item name, and that flag. The geometry is copied.
  VRNStpQAN(const VRNStpQAN& source, int flag);

  // Of Instance; -1 without one.
  int InstanceNumber() const;
  // To the trace.
  void Dump() const;

  int NbPolylines() const { return static_cast<int>(NbPointsOfPolylines.size()); }
  int NbArcOfCircles() const { return static_cast<int>(ArcRadii.size()); }
  int NbFaces() const { return static_cast<int>(Faces.size()); }
  int NbGeometryItems() const { return NbPolylines() + NbArcOfCircles() + NbFaces(); }
  int NbLinkedEntities() const { return static_cast<int>(LinkedEntities.size()) - NbIndirectLinks; }
  int NbChildren() const { return static_cast<int>(Children.size()); }
  int NbAssociatedAnnotations() const { return static_cast<int>(AssociatedAnnotations.size()); }

  int flag = kConstructedFlag;
  const SdaiAppInstance* Instance = nullptr;
  VRNUnicodeString Type;
  VRNUnicodeString SubType;
  VRNUnicodeString Name;
  VRNUnicodeString ItemName;
  VRNMathPlane Plane;
  AnnotationPlaneKind PlaneKind = AnnotationPlaneKind::kNone;
  // Polylines: the number of points of each, then all their points.
  std::vector<int> NbPointsOfPolylines;
  std::vector<int> FirstPointOfPolylines;  // in PolylinePoints
  std::vector<VRNMathPoint> PolylinePoints;
  std::vector<VRNMathPoint> ArcCenters;
  std::vector<double> ArcRadii;
  std::vector<double> ArcStartAngles;
  std::vector<double> ArcEndAngles;
  std::vector<ArcCircle> ArcCircles;
  // Direct links, then those taken over from a datum.
  std::vector<int> LinkedEntities;
  int NbIndirectLinks = 0;
  std::array<double, 3> Color = {1, 1, 1};
  std::uint16_t LineType = 1;
  double LineWidth = 0.13;
  // The instance number of each geometry item: polylines, arcs, faces.
  std::vector<int> SubItemIds;
  std::vector<const SdaiAppInstance*> Faces;
  // Those of the draughting model that holds the annotation: the faces are read in them.
  UnitFactors Units;
  // One slot for each content of a callout; leaders stand from slot 0 on.
  std::vector<VRNStpQAN> Children;
  // Table ranks: a datum's targets; the annotations that a view shows.
  std::vector<int> AssociatedAnnotations;
  std::optional<int> ReadNbAnnotations;
  VRNMathPoint CameraPosition = {0, 0, 0};
  VRNMathPoint CameraTarget = {0, 0, 0};
  VRNMathPoint CameraUp = {0, 0, 0};
  VRNMathPoint CameraDirection = {0, 0, 0};
  VRNMathPoint ReadCurveCentre = kNoCentre;
  VRNMathPoint ReadSurfaceCentre = kNoCentre;
  std::optional<double> ReadCurveLength;
  std::optional<double> ReadSurfaceArea;
  std::optional<double> ReadAffectedArea;
  std::optional<double> ReadAffectedCurveLength;
  VRNUnicodeString Text;
  VRNMathPoint ComputedCurveCentre = kNoCentre;
  VRNMathPoint ComputedSurfaceCentre = kNoCentre;
  double ComputedCurveLength = 0;
  double ComputedSurfaceArea = 0;
  std::optional<int> ReadNbSegments;
  std::optional<int> ReadNbFacets;
  int ComputedNbSegments = 0;
  int ComputedNbFacets = 0;
  int IsTessellated = -1;
  bool IsVisible = true;
  bool IsGeometrySubset = false;
};

}  // namespace pelorin

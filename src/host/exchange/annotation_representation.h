// Graphic annotations as an input document hands them out: a tree of nodes under one view node.
// Below the view node stand the annotations, the planes that they are placed in and the saved
// views; below an annotation its geometry items and its leaders, which are annotations themselves.
// The order of the operations is part of the contract.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "host/base/object.h"

namespace pelorin {

// Opaque to the host, which gives a node back as it received it. A geometry item or a leader is
// valid until the next GetChildNode; every other node as long as the representation.
using AnnotationNode = const void*;

enum class AnnotationNodeType : int { kGroup = 4, kGeometry = 6, kNone = 7 };
// Which geometry operation answers for a geometry item.
enum class AnnotationNodeStatus : int { kPolyline = 0, kFace = 1, kArc = 3 };

// GetAllLinkedGeometry and GetLinkedGeometry answer this when the ids are a saved view's own
// choice of geometry, not the whole part.
constexpr HRESULT kGeometrySubset = 1;
// GetChildNode answers this when there is no such child.
constexpr HRESULT kNoChild = 1;

// What a representation's reader counts in the report as handed out, by these names; the host
// takes back what it leaves out.
constexpr std::string_view kAnnotationElement = "ANNOTATION_OCCURRENCE";
constexpr std::string_view kAnnotationPlaneElement = "ANNOTATION_PLANE";
constexpr std::string_view kSavedViewElement = "DRAUGHTING_MODEL";

class VRNIExchangeTessellatedAnnotationRepresentation : public virtual VRNBaseUnknown {
 public:
  // The geometry ids that annotations link to, once for each link.
  virtual HRESULT GetAllLinkedGeometry(std::vector<int>& ids) = 0;
  virtual HRESULT GetViewCount(int& count) = 0;
  virtual HRESULT GetViewNode(int index, AnnotationNode& view) = 0;
  virtual HRESULT GetAnnotationCount(AnnotationNode node, int& count) = 0;
  virtual HRESULT GetChildNode(AnnotationNode node, int index, AnnotationNode& child) = 0;
  // The result is the type itself.
  virtual HRESULT GetNodeType(AnnotationNode node, int& type) = 0;
  virtual HRESULT GetAnnotationType(AnnotationNode node, VRNString& type, VRNString& subtype) = 0;
  // S_FALSE, with the xy plane, for a node that has no plane of its own.
  virtual HRESULT GetAnnotationPlane(AnnotationNode node, std::array<float, 3>& origin,
                                     std::array<float, 3>& first_direction,
                                     std::array<float, 3>& second_direction) = 0;
  virtual HRESULT GetNodeScaling(AnnotationNode node, std::array<float, 4>& matrix,
                                 std::array<double, 2>& offset) = 0;
  virtual HRESULT GetNodeStatus(AnnotationNode node, int& status) = 0;
  // The points are (u, v) pairs in the node's plane; they last until the next polyline or face.
  virtual HRESULT GetPolylines(AnnotationNode node, std::span<const float>& points, int& count,
                               int& mode) = 0;
  // Boundary loops, one after the other, each without its closing point.
  virtual HRESULT GetFilledFaces(AnnotationNode node, std::span<const float>& points,
                                 int& loop_count, std::span<const int>& loop_sizes) = 0;
  // Anticlockwise in the node's plane, in radians.
  virtual HRESULT GetArcs(AnnotationNode node, std::array<double, 2>& centre, double& radius,
                          double& start, double& end, int& mode) = 0;
  // Each from 0 to 255.
  virtual HRESULT GetNodeColor(AnnotationNode node, int& red, int& green, int& blue) = 0;
  virtual HRESULT GetCurveProperties(AnnotationNode node, int& visible, float& width,
                                     VRNUnicodeString& name) = 0;
  // The ids last as long as the representation.
  virtual HRESULT GetLinkedGeometry(AnnotationNode node, int* count, std::span<const int>& ids) = 0;
  // A datum's targets, or the annotations that a view shows; they last until the next call.
  virtual HRESULT GetLinkedAnnotations(AnnotationNode node, int& count,
                                       std::span<const AnnotationNode>& nodes) = 0;
  // A saved view's camera; all zero when it has none.
  virtual HRESULT GetNodePlacement(AnnotationNode node, std::array<float, 3>& position,
                                   std::array<float, 3>& direction, std::array<float, 3>& up,
                                   std::array<float, 3>& target) = 0;
  virtual HRESULT GetLineType(AnnotationNode node, unsigned short& pattern,
                              unsigned short& kind) = 0;
  // `found` tells whether `view` is a view node.
  virtual HRESULT GetViewOfAnnotation(AnnotationNode node, AnnotationNode& view, bool& found) = 0;
  virtual HRESULT GetAnnotationText(AnnotationNode node, VRNUnicodeString& text) = 0;
};

// Builds host annotations from a representation. Only outside components provide one.
class VRNIQVEXWSQLightCreation : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT Convert(VRNIExchangeTessellatedAnnotationRepresentation& annotations,
                          VRNBaseUnknown*& result, VRNBaseUnknown* options) = 0;
};

}  // namespace pelorin

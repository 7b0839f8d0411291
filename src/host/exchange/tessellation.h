// The exchange interfaces for tessellated geometry. A representation hands out a tree of opaque
// nodes; the caller gives nodes back as it received them. Indexes are 0-based.
//
// Every array that a representation hands out is its own: it stays valid until the
// representation's next call that fills arrays, and the caller never frees it. Points and normals
// are single-precision x, y, z triples, points in mm and normals as directions that no unit
// scales; an offset is the position of a point's x in the float array that it refers to, so point
// n (from 0) has offset 3n.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "host/base/object.h"
#include "host/document/style.h"
#include "host/math/transformation.h"

namespace pelorin {

using TessNode = const void*;

// What GetNodeType answers.
enum class TessNodeType : unsigned {
  kGroup = 1,       // its children are nodes of any type
  kBody = 2,        // a solid or a wire: its children are faces, edges and points
  kShell = 3,       // or a point set, whose only child is itself
  kSurfaceSet = 4,  // its only child is itself
  kLeaf = 6,
};

// What GetGeometricLink answers for a leaf.
enum class TessGeometry : unsigned {
  kFace = 1,      // several normals, or none
  kFlatFace = 2,  // one normal
  kCylinderFace = 3,
  kConeFace = 4,
  kSphereFace = 5,
  kEdgeOfFaces = 6,  // lies between faces
  kLine = 7,         // of a wire
  kPoints = 9,
  kNone = 10,
};

constexpr bool IsFace(TessGeometry kind) {
  return kind >= TessGeometry::kFace && kind <= TessGeometry::kSphereFace;
}

// The triangles of a face. Triangles, strips and fans hold offsets into `points`.
struct TessFaceTriangulation {
  std::span<const float> points;
  std::span<const float> normals;            // none, one triple, or one a point
  std::span<const std::uint32_t> triangles;  // three offsets each
  std::span<const std::uint32_t> strip_offsets;
  std::span<const std::uint32_t> strip_sizes;
  std::span<const std::uint32_t> fan_offsets;
  std::span<const std::uint32_t> fan_sizes;

  std::uint32_t PointCount() const { return static_cast<std::uint32_t>(points.size() / 3); }
};

// The arrays behind a representation's latest answer, which it owns until its next call.
struct TessFaceBuffers {
  std::vector<float> points;
  std::vector<float> normals;
  std::vector<std::uint32_t> triangles;
  std::vector<std::uint32_t> strip_offsets;
  std::vector<std::uint32_t> strip_sizes;
  std::vector<std::uint32_t> fan_offsets;
  std::vector<std::uint32_t> fan_sizes;

  TessFaceTriangulation Face() const {
    return {points, normals, triangles, strip_offsets, strip_sizes, fan_offsets, fan_sizes};
  }
};

// A frame as GetNodePosition gives it: its three axes, each three floats, then its origin.
inline void ToNodePosition(const VRNMathTransformation& frame, std::array<float, 9>& axes,
                           std::array<float, 3>& origin) {
  for (size_t axis = 0; axis < 3; ++axis) {
    const VRNMathVector column = frame.GetMatrix().Column(axis);
    axes[3 * axis] = static_cast<float>(column.x);
    axes[3 * axis + 1] = static_cast<float>(column.y);
    axes[3 * axis + 2] = static_cast<float>(column.z);
  }
  const VRNMathVector& translation = frame.GetVector();
  origin = {static_cast<float>(translation.x), static_cast<float>(translation.y),
            static_cast<float>(translation.z)};
}

// The edge of two faces: its points are points of the first face.
struct TessConnectingEdge {
  TessNode face1 = nullptr;
  TessNode face2 = nullptr;
  std::span<const float> points;  // those of face1
  std::span<const std::uint32_t> offsets;
};

using TessTriple = std::array<double, 3>;

class VRNIExchangeTessellatedRepresentation : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetRootNodes(unsigned& count) = 0;
  virtual HRESULT GetRootNode(unsigned index, TessNode& node) = 0;
  // Serves every node, not only roots. Ask it before GetChildNode, and take all the children of a
  // body, shell or set before another one is expanded.
  virtual HRESULT GetChildNodesOfRoot(TessNode node, unsigned& count) = 0;
  virtual HRESULT GetChildNode(TessNode node, unsigned index, TessNode& child) = 0;
  virtual HRESULT GetNodeType(TessNode node, unsigned& type) = 0;
  virtual HRESULT GetGeometricLink(TessNode node, unsigned& kind) = 0;
  // The placement of a group in its parent: three axes of three floats, then the origin.
  virtual HRESULT GetNodePosition(TessNode node, std::array<float, 9>& axes,
                                  std::array<float, 3>& origin) = 0;
  virtual HRESULT GetNodeIdentifier(TessNode node, VRNUnicodeString& identifier) = 0;
  // 0 to 255 each. Alpha, the opacity, is written only when the node or its parent has a colour.
  virtual HRESULT GetNodeGraphicProperties(TessNode node, unsigned& red, unsigned& green,
                                           unsigned& blue, unsigned& alpha) = 0;
  virtual HRESULT GetFaceTriangulation(TessNode node, TessFaceTriangulation& face) = 0;
  virtual HRESULT GetPlaneData(TessNode node, TessTriple& location, TessTriple& axis) = 0;
  virtual HRESULT GetCylinderData(TessNode node, TessTriple& location, TessTriple& axis,
                                  double& radius) = 0;
  // The location of a cone is its apex.
  virtual HRESULT GetConeData(TessNode node, TessTriple& location, TessTriple& axis,
                              double& semi_angle) = 0;
  virtual HRESULT GetSphereData(TessNode node, TessTriple& centre, double& radius) = 0;
  virtual HRESULT GetConnectingEdge(TessNode node, TessConnectingEdge& edge) = 0;
  virtual HRESULT GetEdgePolyline(TessNode node, std::span<const float>& points,
                                  unsigned& polylines) = 0;
  virtual HRESULT GetPointSet(TessNode node, std::span<const float>& points) = 0;
};
using VRNIExchangeTessellatedRepresentation_var = Var<VRNIExchangeTessellatedRepresentation>;

class VRNIExchangeTessellatedRepresentationPlus : public virtual VRNBaseUnknown {
 public:
  // Unique among the nodes of one representation.
  virtual HRESULT GetGeometryIdentifier(TessNode node, unsigned& identifier) = 0;
  // The colour as the host has it, finer than GetNodeGraphicProperties gives it. Fails as that
  // does.
  virtual HRESULT GetNodeSurfaceStyle(TessNode node, SurfaceStyle& style) = 0;
};

// GetNodeType's answer for a tessellated item that the representation holds where it reads no
// such item, as a set of curves outside a wire: it is left out, and said to be. GetGeometricLink's
// for a face of a body that is read as no mesh, as a faceted face without a surface of its own.
constexpr HRESULT kNodeNotRead = static_cast<HRESULT>(0x80040201);

// The placement of a group in its parent in double precision, which GetNodePosition gives only in
// floats; it answers as that does. A placement that the source states but cannot read is given as
// it stands, not finite.
class VRNIExchangeTessellatedPlacement : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetNodePlacement(TessNode node, VRNMathTransformation& placement) = 0;
};

// The placement of a group in double precision where the representation gives it so, else in
// floats; false for a node that is not placed.
bool ReadNodePlacement(VRNIExchangeTessellatedRepresentation& representation, TessNode node,
                       VRNMathTransformation& placement);

// Functions that a representation may offer by name. The first argument is a node.
using EscapeValue = std::variant<std::uint8_t, std::uint16_t, std::uint32_t, float>;

class VRNIExchangeImplementationEscapeRepresentation : public virtual VRNBaseUnknown {
 public:
  // Appends a name and a signature for each function.
  virtual HRESULT GetEscapeFunctions(VRNListValVRNUnicodeString& names,
                                     VRNListValVRNUnicodeString& signatures) = 0;
  // Appends to `results`.
  virtual HRESULT CallEscapeFunction(std::string_view name, std::span<const TessNode> arguments,
                                     std::vector<EscapeValue>& results) = 0;
};

// The names of the escape functions. A curve style gives a pattern (uint16), a ratio (uint16) and
// a thickness (float); a point style gives a point type (uint32); a visibility a byte, 0 when the
// node is hidden.
constexpr std::string_view kCurveStyleFunction = "GetNodeCurveStyle";
constexpr std::string_view kPointStyleFunction = "GetNodePointStyle";
constexpr std::string_view kVisibilityFunction = "GetNodeVisibilityState";

// The curve style that the representation's escape function gives the node, laid over `style`;
// false, with `style` untouched, when it gives none. A pattern or ratio that is missing makes the
// line continuous; a thickness that is missing or not finite leaves the width.
bool ReadCurveStyle(VRNIExchangeImplementationEscapeRepresentation* escapes, TessNode node,
                    CurveStyle& style);
// The sums of the lengths of plain edges and of connecting edges on their first and their second
// face, as three information messages.
void PutEdgeLengths(double edges, double on_face1, double on_face2);
// The marker of the point type that the representation's escape function gives the node.
std::optional<PointMarker> ReadPointMarker(VRNIExchangeImplementationEscapeRepresentation* escapes,
                                           TessNode node);
// Whether the representation's escape function says that the node is hidden; a node that it says
// nothing of is shown.
bool IsHiddenNode(VRNIExchangeImplementationEscapeRepresentation* escapes, TessNode node);

}  // namespace pelorin

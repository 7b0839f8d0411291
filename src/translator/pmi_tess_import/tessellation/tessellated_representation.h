// The tessellated geometry of one product of a STEP model, handed to the host as a tree of nodes.
// Nodes are the model's instances; every call reads their attributes again.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/exchange/interfaces.h"
#include "host/exchange/tessellation.h"
#include "host/exchange/validation_properties.h"
#include "host/math/outlines.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// What the representation reads. `owner` keeps the model alive.
struct TessellationSource {
  VRNBaseUnknown_var owner;
  SdaiModel* model = nullptr;
  // Filtered, the roots are the mesh representations among the product's `shapes` and those
  // related to them, in the context of its first shape; none without a context. Unfiltered, they
  // are those that the shapes of the file's products lead to, else every one in the file.
  const SdaiAppInstance* context = nullptr;
  bool filtered = false;
  std::vector<const SdaiAppInstance*> shapes;
  // The mapped items that the product structure has made occurrences of, which are not read here.
  std::vector<const SdaiAppInstance*> left_out;
};

// A faceted face's bounds, the outer one first, each as the file runs it; and the sides that its
// plane and its outer bound say that it shows where its shell uses it.
struct FacetedFace {
  std::vector<Outline> outlines;
  VRNMathVector by_loop;
  std::optional<VRNMathVector> by_plane;  // nothing where the plane does not tell

  // The plane's side where it tells, as the exact road has it; else the outer bound's.
  VRNMathVector Facing() const { return by_plane.value_or(by_loop); }
  bool SidesDisagree() const { return by_plane && Dot(*by_plane, by_loop) < 0; }
};

class VRNDXSTEPTessellatedRepresentation final
    : public Implements<VRNDXSTEPTessellatedRepresentation, VRNIExchangeTessellatedRepresentation,
                        VRNIExchangeTessellatedPlacement, VRNIExchangeRepresentation,
                        VRNIExchangeValidationProperties,
                        VRNIExchangeImplementationEscapeRepresentation> {
 public:
  VRNDXSTEPTessellatedRepresentation() = default;
  // Reports the edge lengths when they are being summed, and the polygons read without their
  // repeated first point.
  ~VRNDXSTEPTessellatedRepresentation() override;

  // E_FAIL, as the creator expects: it looks at the roots instead.
  HRESULT Initialize(TessellationSource source);

  HRESULT GetRepresentationType(VRNUnicodeString& kind) override;

  // The tree.
  HRESULT GetRootNodes(unsigned& count) override;
  HRESULT GetRootNode(unsigned index, TessNode& node) override;
  HRESULT GetChildNodesOfRoot(TessNode node, unsigned& count) override;
  HRESULT GetChildNode(TessNode node, unsigned index, TessNode& child) override;
  HRESULT GetNodeType(TessNode node, unsigned& type) override;
  HRESULT GetNodePosition(TessNode node, std::array<float, 9>& axes,
                          std::array<float, 3>& origin) override;
  HRESULT GetNodePlacement(TessNode node, VRNMathTransformation& placement) override;
  HRESULT GetNodeIdentifier(TessNode node, VRNUnicodeString& identifier) override;

  // The geometry of leaves.
  HRESULT GetGeometricLink(TessNode node, unsigned& kind) override;
  HRESULT GetFaceTriangulation(TessNode node, TessFaceTriangulation& face) override;
  HRESULT GetPlaneData(TessNode node, TessTriple& location, TessTriple& axis) override;
  HRESULT GetCylinderData(TessNode node, TessTriple& location, TessTriple& axis,
                          double& radius) override;
  HRESULT GetConeData(TessNode node, TessTriple& location, TessTriple& axis,
                      double& semi_angle) override;
  HRESULT GetSphereData(TessNode node, TessTriple& centre, double& radius) override;
  HRESULT GetConnectingEdge(TessNode node, TessConnectingEdge& edge) override;
  HRESULT GetEdgePolyline(TessNode node, std::span<const float>& points,
                          unsigned& polylines) override;
  HRESULT GetPointSet(TessNode node, std::span<const float>& points) override;

  // Looks and validation values.
  HRESULT GetNodeGraphicProperties(TessNode node, unsigned& red, unsigned& green, unsigned& blue,
                                   unsigned& alpha) override;
  HRESULT GetEscapeFunctions(VRNListValVRNUnicodeString& names,
                             VRNListValVRNUnicodeString& signatures) override;
  HRESULT CallEscapeFunction(std::string_view name, std::span<const TessNode> arguments,
                             std::vector<EscapeValue>& results) override;
  HRESULT GetValidationProperty(const void* node, ValidationProperty kind,
                                VRNMathPoint& value) override;
  HRESULT GetValidationProperty(const void* node, ValidationProperty kind, double& value) override;
  HRESULT GetValidationProperty(const void* node, ValidationProperty kind, int& value) override;
  HRESULT GetEntityName(const void* node, VRNUnicodeString& name) override;

  // Whether every root is a faceted B-rep, so that the mesh is exact geometry. Known once the roots
  // are.
  bool IsExactGeometry() const { return !roots_.empty() && faceted_roots_ == roots_.size(); }
  // Whether some root is.
  bool HoldsExactGeometry() const { return faceted_roots_ > 0; }

 private:
  // Nodes are the model's instances.
  static const SdaiAppInstance* AsInstance(TessNode node) {
    return static_cast<const SdaiAppInstance*>(node);
  }
  // What the file states of a solid, shell or wire; nothing for another node.
  std::optional<VRNDXTvp> StatedValues(const void* node) const;
  bool IsChildOfCurrent(const SdaiAppInstance* node) const;
  // A mapped item that is read as a group placed where it maps its representation's items; not
  // one of those that the product structure has made occurrences of.
  bool IsMappedCopy(const SdaiAppInstance& node) const;
  // The points that a face or set numbers, scaled; nothing when it has none, or one is missing.
  std::optional<std::vector<float>> ReadCoordinates(const SdaiAppInstance& node) const;
  // The points of a coordinates list at those 1-based indexes, up to the first index that names
  // no sound point; `complete` says whether every index did.
  std::vector<float> PointsUpTo(const SdaiAppInstance* coordinates, SdaiAggrInstance indexes,
                                bool& complete) const;
  HRESULT ReadFacetedFace(const SdaiAppInstance& node, TessFaceTriangulation& result);
  // Nothing when a bound cannot be read. `reversed` says that the face's shell is used reversed;
  // the loops that end with their first point again go to `closed_twice` when it is given.
  std::optional<FacetedFace> ReadFacetedLoops(const SdaiAppInstance& node, bool reversed,
                                              std::vector<std::int64_t>* closed_twice) const;
  // Turns the faces of the solid whose children are listed, where their plane and their outer
  // bound disagree, as their neighbours across shared edges have them, as the exact road ends up
  // doing; and says, when measures are taken, that its shell does not close by its edges.
  void OrientFacetedShell(const SdaiAppInstance& solid);
  const std::vector<float>* CachedFacePoints(const SdaiAppInstance& face);
  HRESULT ReadSurface(TessNode node, SdaiString entity, TessTriple* location, TessTriple* axis,
                      double* value, int value_position);
  HRESULT StyleLookUp(TessNode node, std::vector<EscapeValue>& results);
  void MeasureEdge(std::span<const float> points, std::span<const std::uint32_t> offsets,
                   double& sum);

  TessellationSource source_;
  std::vector<SdaiAppInstance*> roots_;
  bool roots_read_ = false;
  std::vector<const SdaiAppInstance*> children_;
  std::unordered_set<const SdaiAppInstance*> child_set_;
  const SdaiAppInstance* current_node_ = nullptr;
  // Whether the faceted solid whose faces are the children uses its outer shell reversed.
  bool shell_reversed_ = false;
  size_t faceted_roots_ = 0;
  // The faces of the current faceted solid that show the side of their outer bound, not their
  // plane's; and the shells already said not to close.
  std::unordered_set<const SdaiAppInstance*> faces_by_loop_;
  std::unordered_set<const SdaiAppInstance*> open_shells_;
  // The faceted faces' loops that end with their first point again, as often as they were read.
  std::vector<std::int64_t> loops_closed_twice_;
  // The arrays of the latest geometry call.
  TessFaceBuffers buffers_;
  // Faces whose points connecting edges refer to; those of the current body only.
  std::unordered_map<const SdaiAppInstance*, std::vector<float>> face_points_;
  double angle_factor_ = 1;
  double length_factor_ = 1;
  double edge_length_ = 0;
  double face1_length_ = 0;
  double face2_length_ = 0;
  std::unordered_set<std::int64_t> measured_edges_;
};

// The switches that the environment sets when the module is loaded.
bool ReadsFacetedAsTessellated();
bool SumsTessellatedEdgeLengths();

}  // namespace pelorin

// Hands the PMI reader's table to the host as a tree of annotation nodes.
#pragma once

#include <memory>

#include "host/document/style.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/interfaces.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {

// A stateful cursor over the reader's table: even plain queries change flags, the current copy or
// the buffers. Two walks over the same object, or over two objects that share a reader, therefore
// disturb each other.
class VRNStepTessellatedAnnotationRepresentation final
    : public Implements<VRNStepTessellatedAnnotationRepresentation, VRNIExchangeRepresentation,
                        VRNIExchangeTessellatedAnnotationRepresentation> {
 public:
  // `model_owner` keeps the reader's model alive.
  VRNStepTessellatedAnnotationRepresentation(std::shared_ptr<VRNStepSdaiQAN> reader,
                                             VRNBaseUnknown_var model_owner);

  HRESULT GetRepresentationType(VRNUnicodeString& kind) override;
  // The reader whose table it hands out; null without one.
  const VRNStepSdaiQAN* Reader() const { return reader_.get(); }

  // `ids` is a copy that the caller may keep, unlike the spans that other getters hand out.
  HRESULT GetAllLinkedGeometry(std::vector<int>& ids) override;
  HRESULT GetViewCount(int& count) override;
  HRESULT GetViewNode(int index, AnnotationNode& view) override;
  HRESULT GetAnnotationCount(AnnotationNode node, int& count) override;
  // Answers kNoChild for an index out of range and E_FAIL for a null node or a missing reader.
  HRESULT GetChildNode(AnnotationNode node, int index, AnnotationNode& child) override;
  HRESULT GetNodeType(AnnotationNode node, int& type) override;
  HRESULT GetAnnotationType(AnnotationNode node, VRNString& type, VRNString& subtype) override;
  HRESULT GetAnnotationPlane(AnnotationNode node, std::array<float, 3>& origin,
                             std::array<float, 3>& first_direction,
                             std::array<float, 3>& second_direction) override;
  HRESULT GetNodeScaling(AnnotationNode node, std::array<float, 4>& matrix,
                         std::array<double, 2>& offset) override;
  HRESULT GetNodeStatus(AnnotationNode node, int& status) override;
  // Two floats, u and v, for each of the `count` points.
  HRESULT GetPolylines(AnnotationNode node, std::span<const float>& points, int& count,
                       int& mode) override;
  // `loop_sizes` splits `points` into closed outlines, in order.
  HRESULT GetFilledFaces(AnnotationNode node, std::span<const float>& points, int& loop_count,
                         std::span<const int>& loop_sizes) override;
  HRESULT GetArcs(AnnotationNode node, std::array<double, 2>& centre, double& radius, double& start,
                  double& end, int& mode) override;
  HRESULT GetNodeColor(AnnotationNode node, int& red, int& green, int& blue) override;
  HRESULT GetCurveProperties(AnnotationNode node, int& visible, float& width,
                             VRNUnicodeString& name) override;
  // The span looks into the record itself, so for an item or a leader it ends with the current
  // node.
  HRESULT GetLinkedGeometry(AnnotationNode node, int* count, std::span<const int>& ids) override;
  HRESULT GetLinkedAnnotations(AnnotationNode node, int& count,
                               std::span<const AnnotationNode>& nodes) override;
  HRESULT GetNodePlacement(AnnotationNode node, std::array<float, 3>& position,
                           std::array<float, 3>& direction, std::array<float, 3>& up,
                           std::array<float, 3>& target) override;
  HRESULT GetLineType(AnnotationNode node, unsigned short& pattern, unsigned short& kind) override;
  // `view` is a node only when `found` is true.
  HRESULT GetViewOfAnnotation(AnnotationNode node, AnnotationNode& view, bool& found) override;
  HRESULT GetAnnotationText(AnnotationNode node, VRNUnicodeString& text) override;

 private:
  // The (u, v) coordinates of a point of the node's geometry in its plane.
  static std::array<float, 2> InPlane(const VRNStpQAN& node, const VRNMathPoint& point);
  // The style that the file gives the node's item; null for a node that answers for itself.
  const Style* StyleOfItem(const VRNStpQAN& node) const;

  // Owns the records whose addresses go out as nodes, so those nodes are valid only while the
  // reader and its table stay as they are.
  std::shared_ptr<VRNStepSdaiQAN> reader_;
  VRNBaseUnknown_var model_owner_;
  // The copy behind the item or leader node handed out last; null until GetChildNode first makes
  // one.
  std::unique_ptr<VRNStpQAN> current_node_;
  // Shared by GetPolylines and GetFilledFaces, so the points of one do not survive a call of the
  // other.
  std::vector<float> point_buffer_;
  std::vector<int> loop_buffer_;
  // Backs the span of GetLinkedAnnotations.
  std::vector<AnnotationNode> node_buffer_;
  std::vector<int> all_links_;
};

}  // namespace pelorin

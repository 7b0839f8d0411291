/*
 * Answers the host's queries on a tree of annotation nodes straight from the reader's table, so a
 * node is simply the address of a record. Record 0 is the root, its children are the other
 * records, and below each of those come its geometry items and then its leaders. GetChildNode
 * walks down by writing the record's flag: -1 stands for the whole annotation and n from 1 up for
 * its n-th geometry item, and the other getters pick their data by that flag. Items and leaders
 * share one reused copy, and points share reused buffers, so a caller has to finish with one
 * answer before it asks for the next.
 */
#include "translator/pmi_tess_import/pmi/annotation_representation.h"

#include <cmath>

#include "host/base/environment.h"
#include "host/math/outlines.h"
#include "host/step/presentation/style_reader.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

constexpr std::string_view kKind = "3dTessellatedAnnotationRepresentation";

// Nodes are records that the representation, or its reader, owns.
VRNStpQAN* Record(AnnotationNode node) {
  // Const is dropped because GetChildNode writes the flag of the record behind the node. The cast
  // checks nothing: the node has to be null or the address of a VRNStpQAN.
  return const_cast<VRNStpQAN*>(static_cast<const VRNStpQAN*>(node));
}

std::array<float, 3> Floats(const VRNMathVector& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Patterns that are not listed, the 0xFFFF that GetLineType starts from among them, give kind 1.
unsigned short KindOfPattern(unsigned short pattern) {
  switch (pattern) {
    case 0x3333:
    case 0x7777:
      return 4;
    case 0x0C3F:
      return 2;
    case 0x5757:
      return 8;
    default:
      return 1;
  }
}

}  // namespace

VRNStepTessellatedAnnotationRepresentation::VRNStepTessellatedAnnotationRepresentation(
    std::shared_ptr<VRNStepSdaiQAN> reader, VRNBaseUnknown_var model_owner)
    : reader_(std::move(reader)), model_owner_(std::move(model_owner)) {}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetRepresentationType(VRNUnicodeString& kind) {
  kind = kKind;
  return S_OK;
}

// Gathers the links of all records after the root in rank order and keeps duplicates. It fails
// when there is no root or when no record has a link, so a success means that the list is not
// empty.
HRESULT VRNStepTessellatedAnnotationRepresentation::GetAllLinkedGeometry(std::vector<int>& ids) {
  if (!reader_ || !reader_->GetAnno(0)) return E_FAIL;
  all_links_.clear();
  const int size = reader_->GetAnnoSize();
  for (int rank = 1; rank <= size; ++rank) {
    VRNStpQAN& record = *reader_->GetAnno(rank);
    // The getters tell an annotation by this flag, and GetAnnotationCount answers 0 for a table
    // record that does not carry it.
    record.flag = kAnnotationFlag;
    all_links_.insert(all_links_.end(), record.LinkedEntities.begin(), record.LinkedEntities.end());
  }
  if (all_links_.empty()) return E_FAIL;
  ids = all_links_;
  return reader_->GetAnno(size)->IsGeometrySubset ? kGeometrySubset : S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetViewCount(int& count) {
  count = 1;
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetViewNode(int index, AnnotationNode& view) {
  // There is one view, index 0, and it is the root record itself.
  if (index != 0 || !reader_ || !reader_->GetAnno(0)) return E_FAIL;
  view = reader_->GetAnno(0);
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetAnnotationCount(AnnotationNode node,
                                                                       int& count) {
  count = 0;
  const VRNStpQAN* record = Record(node);
  if (!record || !reader_) return S_OK;
  // The root is known by its address, not by its flag, so this test has to come before the one on
  // the flag.
  if (record == reader_->GetAnno(0)) {
    count = reader_->GetAnnoSize();
  } else if (record->flag == kAnnotationFlag) {
    // The sum has to match the index range of GetChildNode, which numbers the geometry items first
    // and the leaders after them.
    count = record->NbChildren() + record->NbGeometryItems();
  }
  return S_OK;
}

// Below the root, index i is record i + 1. Below an annotation with 2 polylines, 1 arc and 3
// leaders, indexes 0 to 2 are the items, with flags 1 to 3, and indexes 3 to 5 are the leaders.
// Each new item or leader replaces current_node_, which ends the life of the node handed out
// before it.
HRESULT VRNStepTessellatedAnnotationRepresentation::GetChildNode(AnnotationNode node, int index,
                                                                 AnnotationNode& child) {
  VRNStpQAN* record = Record(node);
  if (!record || !reader_) return E_FAIL;
  const int items = record->NbGeometryItems();
  if (record == reader_->GetAnno(0)) {
    VRNStpQAN* annotation = reader_->GetAnno(index + 1);
    if (index < 0 || !annotation) return kNoChild;
    annotation->flag = kAnnotationFlag;
    child = annotation;
  } else if (record->flag == kAnnotationFlag && index >= 0 && index < items) {
    // A table record is copied so that it keeps its own flag of -1 while the copy stands for one
    // item. A leader is already a private copy and is turned into its item in place; from then on
    // GetAnnotationCount answers 0 for it, so its count has to be asked for first.
    if (record != current_node_.get()) {
      current_node_ = std::make_unique<VRNStpQAN>(*record, index + 1);
    }
    current_node_->flag = index + 1;
    child = current_node_.get();
  } else if (record->flag == kAnnotationFlag && index >= items &&
             index - items < record->NbChildren()) {
    // The copy may be of a leader of the current node itself.
    auto leader = std::make_unique<VRNStpQAN>(record->Children[index - items], kAnnotationFlag);
    // The old copy dies only here, after the new one is complete, because `record` may point into
    // it.
    current_node_ = std::move(leader);
    child = current_node_.get();
  } else if (record->flag >= 1 && record == current_node_.get() && index >= 0 && index < items) {
    // Steps from one item to a sibling without another copy: with the node at item 1, index 2 sets
    // flag 3 and hands back the same address.
    record->flag = index + 1;
    child = record;
  } else {
    return kNoChild;
  }
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetNodeType(AnnotationNode node, int& type) {
  const VRNStpQAN* record = Record(node);
  AnnotationNodeType kind = AnnotationNodeType::kNone;
  if (record && record->flag >= kConstructedFlag) {
    // Flag 0 counts as geometry too. Flags -2 and -1, and those past the last item, give a group,
    // and a null node gives kNone.
    const bool is_item = record->flag >= 0 && record->flag <= record->NbGeometryItems();
    kind = is_item ? AnnotationNodeType::kGeometry : AnnotationNodeType::kGroup;
  }
  type = static_cast<int>(kind);
  return type;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetAnnotationType(AnnotationNode node,
                                                                      VRNString& type,
                                                                      VRNString& subtype) {
  if (const VRNStpQAN* record = Record(node)) {
    type = record->Type;
    subtype = record->SubType;
  }
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetAnnotationPlane(
    AnnotationNode node, std::array<float, 3>& origin, std::array<float, 3>& first_direction,
    std::array<float, 3>& second_direction) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  origin = Floats(record->Plane.GetOrigin());
  first_direction = Floats(record->Plane.GetFirstDirection());
  second_direction = Floats(record->Plane.GetSecondDirection());
  // The three vectors are filled in even when the record has no plane; S_FALSE tells the caller
  // that they hold just what the record's Plane contains.
  return record->PlaneKind == AnnotationPlaneKind::kNone ? S_FALSE : S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetNodeScaling(AnnotationNode,
                                                                   std::array<float, 4>& matrix,
                                                                   std::array<double, 2>& offset) {
  // The identity with no offset, since InPlane already yields final plane coordinates.
  matrix = {1, 0, 0, 1};
  offset = {0, 0};
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetNodeStatus(AnnotationNode node,
                                                                  int& status) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  AnnotationNodeStatus kind = AnnotationNodeStatus::kFace;
  // Items are numbered polylines first, then arcs, then faces: with 2 polylines and 1 arc, flag 2
  // is a polyline, 3 the arc and 4 the first face. Flags below 1 also end up in this first case.
  if (record->flag <= record->NbPolylines()) {
    kind = AnnotationNodeStatus::kPolyline;
  } else if (record->flag <= record->NbPolylines() + record->NbArcOfCircles()) {
    kind = AnnotationNodeStatus::kArc;
  }
  status = static_cast<int>(kind);
  return S_OK;
}

std::array<float, 2> VRNStepTessellatedAnnotationRepresentation::InPlane(const VRNStpQAN& node,
                                                                         const VRNMathPoint& p) {
  // These points are stored in the plane's own axes, so projecting them again would move them; z
  // is simply dropped.
  if (node.PlaneKind == AnnotationPlaneKind::kPlacement) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
  }
  // The part of d along the normal is lost. With origin (10, 0, 0) and directions (0, 1, 0) and
  // (0, 0, 1), the point (12, 3, 4) gives d = (2, 3, 4) and so (3, 4).
  const VRNMathVector d = p - node.Plane.GetOrigin();
  return {static_cast<float>(Dot(d, node.Plane.GetFirstDirection())),
          static_cast<float>(Dot(d, node.Plane.GetSecondDirection()))};
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetPolylines(AnnotationNode node,
                                                                 std::span<const float>& points,
                                                                 int& count, int& mode) {
  mode = 1;
  const VRNStpQAN* record = Record(node);
  // Only an item node that stands for a polyline gets past this; an annotation with flag -1 has to
  // be taken down to an item by GetChildNode first.
  if (!record || record->flag < 1 || record->flag > record->NbPolylines()) return E_FAIL;
  count = record->NbPointsOfPolylines[record->flag - 1];
  if (count < 1) return E_FAIL;
  // All polylines of a record share one point list, so the start of this one comes from the table
  // of first points.
  const size_t first = record->FirstPointOfPolylines[record->flag - 1];
  // `points` looks into this buffer and holds 2 * count floats. The next call of GetPolylines or
  // GetFilledFaces overwrites them.
  point_buffer_.clear();
  for (int k = 0; k < count; ++k) {
    const auto [u, v] = InPlane(*record, record->PolylinePoints[first + k]);
    point_buffer_.push_back(u);
    point_buffer_.push_back(v);
  }
  points = point_buffer_;
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetArcs(AnnotationNode node,
                                                            std::array<double, 2>& centre,
                                                            double& radius, double& start,
                                                            double& end, int& mode) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  // Arcs follow the polylines, so with 2 polylines flag 3 gives j = 1, the first arc.
  const int j = record->flag - record->NbPolylines();
  if (j < 1 || j > record->NbArcOfCircles()) return E_FAIL;
  // Only the centre is projected here; the angles are handed out as they stand in the record.
  const auto [u, v] = InPlane(*record, record->ArcCenters[j - 1]);
  centre = {u, v};
  radius = record->ArcRadii[j - 1];
  start = record->ArcStartAngles[j - 1];
  end = record->ArcEndAngles[j - 1];
  mode = 0;
  return S_OK;
}

// Triangulates the face, reduces the triangles to their outlines and projects those into the
// plane. A face that gives no usable triangles is still a success, with a loop count of 0 and the
// two spans left as the caller passed them.
HRESULT VRNStepTessellatedAnnotationRepresentation::GetFilledFaces(
    AnnotationNode node, std::span<const float>& points, int& loop_count,
    std::span<const int>& loop_sizes) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  const int k = record->flag - record->NbArcOfCircles() - record->NbPolylines();
  if (k < 1 || k > record->NbFaces()) return E_FAIL;
  loop_count = 0;
  if (!reader_) return S_OK;
  const FaceData data = reader_->GetFaceData(record->Faces[k - 1], record->Units);
  FilledRegion region;
  // Three numbers make a point, and an incomplete triple at the end is ignored: 7 numbers give 2
  // points.
  for (int offset = 0; offset + 2 < static_cast<int>(data.vertices.size()); offset += 3) {
    region.points.push_back(
        {data.vertices[offset], data.vertices[offset + 1], data.vertices[offset + 2]});
  }
  // The triangle corners arrive as offsets into the flat coordinate array, whereas the region
  // wants point indexes: offset 6 is point 2.
  const auto add = [&](int a, int b, int c) {
    region.triangles.push_back({static_cast<std::uint32_t>(a / 3),
                                static_cast<std::uint32_t>(b / 3),
                                static_cast<std::uint32_t>(c / 3)});
  };
  data.ForEachTriangle(add);
  // The indexes are checked before the outline search, which works on points through them.
  if (region.triangles.empty() || !region.HasSoundIndexes()) return S_OK;
  const std::vector<Outline> loops = VRNPolyGetHolesOper::Run(region);
  // All loops lie end to end in one buffer, and the sizes count points, not floats. Loops of 4 and
  // 3 points give 14 floats, of which the first 8 belong to the first loop.
  point_buffer_.clear();
  loop_buffer_.clear();
  for (const Outline& loop : loops) {
    loop_buffer_.push_back(static_cast<int>(loop.points.size()));
    for (const VRNMathPoint& point : loop.points) {
      const auto [u, v] = InPlane(*record, point);
      point_buffer_.push_back(u);
      point_buffer_.push_back(v);
    }
  }
  loop_count = static_cast<int>(loop_buffer_.size());
  points = point_buffer_;
  loop_sizes = loop_buffer_;
  return S_OK;
}

const Style* VRNStepTessellatedAnnotationRepresentation::StyleOfItem(const VRNStpQAN& node) const {
  if (node.flag < 1 || node.SubItemIds.empty() || !reader_) return nullptr;
  const size_t item = static_cast<size_t>(node.flag) - 1;
  // An id of 0 means that the item has no instance to look a style up for.
  if (item >= node.SubItemIds.size() || node.SubItemIds[item] == 0 || !reader_->Model())
    return nullptr;
  return GetPropertieImport(*reader_->Model(), node.SubItemIds[item]);
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetNodeColor(AnnotationNode node, int& red,
                                                                 int& green, int& blue) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  std::array<double, 3> colour = record->Color;
  // Once the record knows the ids of its items, an item's colour comes from its own style alone; a
  // missing one is a failure and does not fall back on the record's colour.
  if (record->flag >= 1 && !record->SubItemIds.empty()) {
    const Style* style = StyleOfItem(*record);
    if (!style || !style->curve || !style->curve->colour) return E_FAIL;
    colour = {style->curve->colour->red, style->curve->colour->green, style->curve->colour->blue};
  }
  red = static_cast<int>(ByteOf(colour[0]));
  green = static_cast<int>(ByteOf(colour[1]));
  blue = static_cast<int>(ByteOf(colour[2]));
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetLineType(AnnotationNode node,
                                                                unsigned short& pattern,
                                                                unsigned short& kind) {
  // Set before anything can fail, so the caller gets these values along with E_FAIL.
  kind = 1;
  pattern = 0xFFFF;
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  HRESULT result = S_OK;
  if (record->flag >= 1 && !record->SubItemIds.empty()) {
    const Style* style = StyleOfItem(*record);
    if (style && style->curve) {
      pattern = PatternOf(style->curve->font).bits;
    } else {
      // An item without a curve style still goes on to the kind below, with the default pattern.
      result = E_FAIL;
    }
  } else {
    pattern = record->LineType;
  }
  kind = KindOfPattern(pattern);
  return result;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetCurveProperties(AnnotationNode node,
                                                                       int& visible, float& width,
                                                                       VRNUnicodeString& name) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  // For an item with its own style only the width is written; `visible` and `name` keep what the
  // caller had in them.
  if (record->flag >= 1 && !record->SubItemIds.empty()) {
    const Style* style = StyleOfItem(*record);
    if (!style || !style->curve) return E_FAIL;
    width = static_cast<float>(style->curve->width);
    return S_OK;
  }
  name = record->Name;
  visible = record->IsVisible ? 1 : 0;
  width = static_cast<float>(record->LineWidth);
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetLinkedGeometry(AnnotationNode node,
                                                                      int* count,
                                                                      std::span<const int>& ids) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  ids = {};
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  // Item nodes carry the links of their whole annotation, so they report them only when the
  // setting asks for it. The count takes in the indirect links as well, unlike NbLinkedEntities.
  if (record->flag < 0 || VRNStepTools::GetQVEXQANAnnotationGroupGeometry()) {
    ids = record->LinkedEntities;
    *count = static_cast<int>(ids.size());
  }
  return record->IsGeometrySubset ? kGeometrySubset : S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetLinkedAnnotations(
    AnnotationNode node, int& count, std::span<const AnnotationNode>& nodes) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  count = record->NbAssociatedAnnotations();
  // With nothing linked, `nodes` is left untouched, so the caller has to go by the count.
  if (count == 0 || !reader_) return S_OK;
  // Ranks become record addresses here; the span lasts until the next call of this method.
  node_buffer_.clear();
  for (const int rank : record->AssociatedAnnotations)
    node_buffer_.push_back(reader_->GetAnno(rank));
  nodes = node_buffer_;
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetNodePlacement(
    AnnotationNode node, std::array<float, 3>& position, std::array<float, 3>& direction,
    std::array<float, 3>& up, std::array<float, 3>& target) {
  const VRNStpQAN* record = Record(node);
  if (!record) return E_FAIL;
  position = Floats(record->CameraPosition);
  direction = Floats(record->CameraDirection);
  up = Floats(record->CameraUp);
  target = Floats(record->CameraTarget);
  return S_OK;
}

// Looks for a view record whose plane coincides with that of the node; the first match in rank
// order wins.
HRESULT VRNStepTessellatedAnnotationRepresentation::GetViewOfAnnotation(AnnotationNode node,
                                                                        AnnotationNode& view,
                                                                        bool& found) {
  found = false;
  view = nullptr;
  const VRNStpQAN* record = Record(node);
  if (!record || !reader_ || record->PlaneKind == AnnotationPlaneKind::kNone) return E_FAIL;
  const int size = reader_->GetAnnoSize();
  // Views are looked for behind the annotations, so the ranks up to NbAnnotations() are passed
  // over.
  for (int rank = reader_->NbAnnotations() + 1; rank <= size; ++rank) {
    const VRNStpQAN& candidate = *reader_->GetAnno(rank);
    if (candidate.Type == "QVEX_QAN_View" && candidate.Plane.CoincidesWith(record->Plane)) {
      view = &candidate;
      found = true;
      return S_OK;
    }
  }
  // With `found` false this is the address of a plane, not of a record, so it must not be passed
  // to the other getters as a node.
  view = &record->Plane;
  return S_OK;
}

HRESULT VRNStepTessellatedAnnotationRepresentation::GetAnnotationText(AnnotationNode node,
                                                                      VRNUnicodeString& text) {
  text.clear();
  const VRNStpQAN* record = Record(node);
  // Text is given out only when the environment variable is set, and only for a whole annotation,
  // not for one of its items. An empty text counts as a failure too.
  if (!record || !IsEnvSet("VRNDXSTEPQAN_UnicodeString") || record->flag != kAnnotationFlag)
    return E_FAIL;
  text = record->Text;
  return text.empty() ? E_FAIL : S_OK;
}

}  // namespace pelorin

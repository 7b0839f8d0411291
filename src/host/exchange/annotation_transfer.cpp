/*
 * Builds one AnnotationSet from the tessellated annotations of an input document. The
 * PullAnnotations overloads first map the geometry's instance numbers to item ids, then Pull hands
 * that map to an AnnotationReader, which walks the children of the first view node twice: once to
 * give every annotation its rank, once to resolve links into ranks. Elements with values out of
 * range are then dropped and the remaining ranks renumbered. Along the way the transfer report is
 * corrected, since dropped elements had been counted as transferred, and at the end the arrived
 * counts go to the validation of annotations.
 */
#include "host/exchange/annotation_transfer.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "host/base/interruption.h"
#include "host/document/exact_part.h"
#include "host/document/mesh.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/annotation_validation.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"

namespace pelorin {
namespace {

using Representation = VRNIExchangeTessellatedAnnotationRepresentation;

VRNMathVector Vector(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

// The second direction serves only to find the normal; the first is kept as it is. Directions (1,
// 0, 0) and (0.001, 1, 0) give the normal (0, 0, 1). Directions that are parallel, or that cannot
// be normalised, give no plane, and the callers choose what stands in for it.
std::optional<VRNMathPlane> PlaneOf(Representation& annotations, AnnotationNode node) {
  std::array<float, 3> origin{};
  std::array<float, 3> first{};
  std::array<float, 3> second{};
  if (annotations.GetAnnotationPlane(node, origin, first, second) != S_OK) return std::nullopt;
  const auto u = Normalized(Vector(first));
  const auto v = Normalized(Vector(second));
  if (!u || !v) return std::nullopt;
  const auto normal = Normalized(Cross(*u, *v));
  if (!normal) return std::nullopt;
  // Directions that came through single precision are set square again.
  return VRNMathPlane(VRNMathTransformation::Frame(Vector(origin), *normal, *u));
}

// Whether the point is inside the loop, in the loops' plane.
bool IsInside(const VRNMathPoint& point, const Outline& loop) {
  // Counts the loop's edges that cross the ray from the point towards greater x; an odd count
  // means inside. For the square (0,0) (4,0) (4,4) (0,4) and the point (1,1), only the edge at x =
  // 4 is crossed, so the result is true. An empty loop runs no step and gives false.
  bool inside = false;
  const std::vector<VRNMathPoint>& p = loop.points;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // One end must lie above the point and the other not, so a corner shared by two edges is not
    // counted twice. It also keeps the division below from dividing by zero, because the two y
    // values differ.
    if ((p[i].y > point.y) != (p[j].y > point.y) &&
        point.x < (p[j].x - p[i].x) * (point.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

// Whether an element holds no value out of range; the annotations that it refers to are not
// looked at.
template <class Element>
bool IsInRange(Element& element, std::vector<Element> AnnotationSet::*where,
               AnnotationRanks Element::*references) {
  // The element is tested as the sole member of an empty set. Its references are taken out first,
  // because ranks into the full set would point past the end of this one.
  AnnotationSet alone;
  AnnotationRanks refers_to = std::exchange(element.*references, {});
  (alone.*where).push_back(std::move(element));
  const bool in_range = !alone.FindFault();
  // Moved back whatever the result, so the caller can still use the name and the references of an
  // element that failed.
  element = std::move((alone.*where).front());
  element.*references = std::move(refers_to);
  return in_range;
}

// Counts that many of the elements as not transferred, which were counted as transferred.
void TakeBack(std::string_view element, size_t count) {
  if (count == 0) return;
  // The report adds up counts, so the correction is a negative entry beside a positive one: for 3
  // elements, -3 and +3, which leaves the total as it was.
  PutReport(element, ElementStatus::kTransferred, -static_cast<int>(count));
  PutReport(element, ElementStatus::kNotTransferred, static_cast<int>(count));
}

// Says so, and takes the element back from the count of those that arrived.
void LeaveOut(std::string_view element, std::string_view message_key,
              const VRNUnicodeString& name) {
  PutMsgPars({name}, message_key);
  TakeBack(element, 1);
}

// The part's ids of its geometry, by the instance numbers that links name.
using GeometryIds = std::unordered_map<geometry::InstanceNumber, int>;

GeometryIds IdsOf(const ExactPart* part) {
  GeometryIds ids;
  // Without a part the map is empty, so every link to geometry is dropped while the annotations
  // themselves are still read.
  if (!part) return ids;
  for (const auto& [source, item] : part->ItemsBySource()) ids.emplace(source, item.ToInt());
  return ids;
}

// A mesh read from a file keeps the instance numbers of its items as their ids.
GeometryIds IdsOf(const MeshTree& mesh) {
  GeometryIds ids;
  const auto add = [&](std::int64_t id) {
    // Ids that are not positive or do not fit an int are left out, so the cast cannot change a
    // value. An id met twice maps to the same number, so the second emplace changes nothing.
    if (id > 0 && id <= std::numeric_limits<int>::max()) ids.emplace(id, static_cast<int>(id));
  };
  for (const MeshBody& body : mesh.bodies) {
    for (const MeshFace& face : body.faces) add(face.id);
    for (const MeshEdge& edge : body.edges) add(edge.id);
    for (const MeshLine& line : body.lines) add(line.id);
  }
  return ids;
}

// Reads one representation into one set. An instance is meant for a single Read: the set and the
// ranks are members that Read adds to without clearing them.
class AnnotationReader {
 public:
  AnnotationReader(Representation& annotations, GeometryIds ids)
      : annotations_(annotations), items_(std::move(ids)) {}

  std::shared_ptr<const AnnotationSet> Read() {
    AnnotationNode root = nullptr;
    int count = 0;
    // The first view node is the root whose children are annotations, views and groups alike.
    if (Failed(annotations_.GetViewNode(0, root)) || !root) return nullptr;
    annotations_.GetAnnotationCount(root, count);
    std::vector<AnnotationNode> nodes;
    for (int index = 0; index < count; ++index) {
      StopIfInterruptionAsked();
      AnnotationNode child = nullptr;
      if (annotations_.GetChildNode(root, index, child) != S_OK) continue;
      VRNString type;
      VRNString subtype;
      annotations_.GetAnnotationType(child, type, subtype);
      // Views and groups are put off to the second pass, because they refer to annotations that
      // may not have a rank yet.
      if (type == "QVEX_QAN_View" || subtype == "QVEX_QAN_SUBTYPE_Group") {
        nodes.push_back(child);
        continue;
      }
      // The rank is the index that the annotation is about to take, so it has to be noted before
      // the push_back.
      rank_of_.emplace(child, static_cast<std::uint32_t>(set_->annotations.size()));
      set_->annotations.push_back(ReadAnnotation(child, {type, subtype}));
      nodes.push_back(child);
    }
    // By now every annotation has its rank, so a link may point forward as well as back. Reading
    // datum targets in the first pass would lose links to annotations further on.
    for (AnnotationNode node : nodes) {
      StopIfInterruptionAsked();
      if (const auto rank = rank_of_.find(node); rank != rank_of_.end()) {
        set_->annotations[rank->second].datum_targets = LinkedAnnotations(node);
        continue;
      }
      VRNString type;
      VRNString subtype;
      annotations_.GetAnnotationType(node, type, subtype);
      if (type == "QVEX_QAN_View") {
        set_->views.push_back(ReadView(node));
      } else {
        set_->saved_views.push_back(ReadSavedView(node));
      }
    }
    // Noted before the unsound ones go, to tell a set that lost its last annotation from one that
    // had none; only the former takes its views back from the report.
    const bool had_annotations = !set_->annotations.empty();
    DropUnsound();
    if (!set_->annotations.empty()) return set_;
    // Without an annotation there is no set, so the views that arrange them do not arrive either.
    if (had_annotations) {
      TakeBack(kAnnotationPlaneElement, set_->views.size());
      TakeBack(kSavedViewElement, set_->saved_views.size());
    }
    return nullptr;
  }

  // Leaves out, each alone and with a message, what holds a value out of range; what refers to an
  // annotation left out forgets it.
  void DropUnsound() {
    // Old rank to new rank, empty for an annotation left out. If the second of three is dropped,
    // this holds 0, nothing, 1, and a view of ranks 0, 1, 2 ends with 0, 1.
    std::vector<std::optional<std::uint32_t>> new_rank(set_->annotations.size());
    std::vector<Annotation> kept;
    for (size_t rank = 0; rank < set_->annotations.size(); ++rank) {
      Annotation& annotation = set_->annotations[rank];
      if (!IsInRange(annotation, &AnnotationSet::annotations, &Annotation::datum_targets)) {
        LeaveOut(kAnnotationElement, "VRNStepMsg.Imp.QAN_OutOfRange", annotation.name);
        continue;
      }
      new_rank[rank] = static_cast<std::uint32_t>(kept.size());
      kept.push_back(std::move(annotation));
    }
    const auto renumber = [&](AnnotationRanks& ranks) {
      AnnotationRanks renumbered;
      for (const std::uint32_t rank : ranks) {
        if (rank < new_rank.size() && new_rank[rank]) renumbered.push_back(*new_rank[rank]);
      }
      ranks = std::move(renumbered);
    };
    // Has to wait until the loop above has decided on every annotation, as a datum target may have
    // a higher rank than the annotation that names it.
    for (Annotation& annotation : kept) renumber(annotation.datum_targets);
    set_->annotations = std::move(kept);
    AnnotationRanks unplaced;
    std::erase_if(set_->views, [&](AnnotationView& view) {
      // Renumbering comes before the range test so that the ranks gathered in unplaced below are
      // already new ones, which PlaceInOwnPlanes uses as indices into the shortened list.
      renumber(view.annotations);
      if (IsInRange(view, &AnnotationSet::views, &AnnotationView::annotations)) return false;
      LeaveOut(kAnnotationPlaneElement, "VRNStepMsg.Imp.QAN_PlaneOutOfRange", view.name);
      unplaced.insert(unplaced.end(), view.annotations.begin(), view.annotations.end());
      return true;
    });
    // Runs after the erase, so that only views that stay count as placing an annotation.
    PlaceInOwnPlanes(unplaced);
    std::erase_if(set_->saved_views, [&](SavedView& view) {
      renumber(view.annotations);
      if (IsInRange(view, &AnnotationSet::saved_views, &SavedView::annotations)) return false;
      LeaveOut(kSavedViewElement, "VRNStepMsg.Imp.QAN_SavedViewOutOfRange", view.name);
      return true;
    });
  }

 private:
  // The annotations of a plane left out keep planes of their own, those of their drawings, so that
  // they are written again as they arrived: the plane alone is lost. One that another plane
  // places needs none.
  void PlaceInOwnPlanes(const AnnotationRanks& unplaced) {
    std::unordered_set<std::uint32_t> placed;
    for (const AnnotationView& view : set_->views) {
      placed.insert(view.annotations.begin(), view.annotations.end());
    }
    std::vector<AnnotationView> own;
    for (const std::uint32_t rank : unplaced) {
      // The insert fails both for an annotation that a remaining view places and for one met
      // earlier in this list, so none gets two planes here.
      if (!placed.insert(rank).second) continue;
      const VRNMathPlane& plane = set_->annotations[rank].drawing.plane;
      // Annotations whose drawings lie in coinciding planes share one new view instead of getting
      // one each. These views have no name.
      const auto same = std::ranges::find_if(
          own, [&](const AnnotationView& view) { return view.plane.CoincidesWith(plane); });
      if (same != own.end()) {
        same->annotations.push_back(rank);
      } else {
        own.push_back({.plane = plane, .annotations = {rank}});
      }
    }
    set_->views.insert(set_->views.end(), own.begin(), own.end());
  }

  // ReadDrawing fills two fields: it returns the annotation's own drawing and appends the leaders
  // it meets to annotation.leaders.
  Annotation ReadAnnotation(AnnotationNode node, AnnotationType type) {
    Annotation annotation{.type = std::move(type)};
    int visible = 1;
    float width = 0;
    annotations_.GetCurveProperties(node, visible, width, annotation.name);
    annotation.visible = visible != 0;
    annotations_.GetAnnotationText(node, annotation.text);
    annotation.links = Links(node);
    annotation.drawing = ReadDrawing(node, annotation.leaders);
    return annotation;
  }

  // Only what the node states replaces the fallback. ReadDrawing passes a default style for the
  // annotation and then the annotation's style for its items, so an item without a colour of its
  // own takes that of its annotation.
  CurveStyle StyleOf(AnnotationNode node, const CurveStyle& fallback) {
    CurveStyle style = fallback;
    // Colours come as 0 to 255 and are kept as 0 to 1, so 51 becomes 0.2.
    int red = 0;
    int green = 0;
    int blue = 0;
    if (annotations_.GetNodeColor(node, red, green, blue) == S_OK)
      style.colour = Colour{red / 255.0, green / 255.0, blue / 255.0};
    unsigned short pattern = 0xFFFF;
    unsigned short kind = 1;
    if (annotations_.GetLineType(node, pattern, kind) == S_OK)
      style.font = LineTypeOf(LinePattern{pattern, kind});
    int visible = 1;
    float width = 0;
    VRNUnicodeString name;
    // A width of zero counts as not stated and leaves the fallback's width.
    if (annotations_.GetCurveProperties(node, visible, width, name) == S_OK && width > 0)
      style.width = width;
    return style;
  }

  // The node's plane, style and items; its leaders go to `leaders`.
  AnnotationDrawing ReadDrawing(AnnotationNode node, std::vector<AnnotationDrawing>& leaders) {
    AnnotationDrawing drawing;
    drawing.plane = PlaneOf(annotations_, node).value_or(VRNMathPlane());
    drawing.style = StyleOf(node, CurveStyle{});
    int count = 0;
    annotations_.GetAnnotationCount(node, count);
    AnnotationNode item = nullptr;
    for (int index = 0; index < count; ++index) {
      // Items are asked of the item before, which saves a copy of the annotation for each.
      AnnotationNode child = nullptr;
      // The same index is valid for both calls. The annotation itself is asked when there is no
      // item before, or when that item does not give the child.
      if (!item || annotations_.GetChildNode(item, index, child) != S_OK) {
        if (annotations_.GetChildNode(node, index, child) != S_OK) continue;
      }
      int type = 0;
      annotations_.GetNodeType(child, type);
      if (type != static_cast<int>(AnnotationNodeType::kGeometry)) {
        // A leader is not used to ask for the next child, so the next step starts again from the
        // annotation.
        item = nullptr;
        // A list apart, so that leaders found below this one are not mixed into the annotation's
        // own.
        std::vector<AnnotationDrawing> nested;
        leaders.push_back(ReadDrawing(child, nested));
        continue;
      }
      item = child;
      // An item that cannot be read is left out alone; the rest of the drawing is kept.
      if (auto shape = ReadItem(child)) {
        drawing.items.push_back({std::move(*shape), StyleOf(child, drawing.style)});
      }
    }
    return drawing;
  }

  // Whatever is neither polyline nor arc is tried as a fill, and gives nothing if the node has no
  // filled faces.
  std::optional<decltype(AnnotationItem::shape)> ReadItem(AnnotationNode node) {
    int status = 0;
    annotations_.GetNodeStatus(node, status);
    if (status == static_cast<int>(AnnotationNodeStatus::kPolyline)) return ReadPolyline(node);
    if (status == static_cast<int>(AnnotationNodeStatus::kArc)) return ReadArc(node);
    return ReadFill(node);
  }

  // Points arrive as a flat run of x and y in the annotation's plane, so z is 0. The test on k + 1
  // drops a last x without its y: five values give two points.
  std::optional<AnnotationPolyline> ReadPolyline(AnnotationNode node) {
    std::span<const float> points;
    int count = 0;
    int mode = 1;
    if (annotations_.GetPolylines(node, points, count, mode) != S_OK) return std::nullopt;
    AnnotationPolyline line;
    for (size_t k = 0; k + 1 < points.size(); k += 2)
      line.points.push_back({points[k], points[k + 1], 0});
    return line;
  }

  std::optional<PlaneArc> ReadArc(AnnotationNode node) {
    std::array<double, 2> centre{};
    PlaneArc arc;
    int mode = 0;
    if (annotations_.GetArcs(node, centre, arc.radius, arc.start, arc.end, mode) != S_OK)
      return std::nullopt;
    arc.centre = {centre[0], centre[1], 0};
    return arc;
  }

  // The loops share one flat run of coordinates, and each size counts points, not values. With
  // sizes 4 and 3, the first loop takes values 0 to 7 and the second starts at 8.
  std::optional<AnnotationFill> ReadFill(AnnotationNode node) {
    std::span<const float> points;
    int loop_count = 0;
    std::span<const int> sizes;
    if (annotations_.GetFilledFaces(node, points, loop_count, sizes) != S_OK || loop_count == 0)
      return std::nullopt;
    AnnotationFill fill;
    // Runs on across the loops and is not reset, since a loop's start is known only from the sizes
    // before it.
    size_t at = 0;
    for (const int size : sizes) {
      Outline loop;
      for (int k = 0; k < size && at + 1 < points.size(); ++k, at += 2)
        loop.points.push_back({points[at], points[at + 1], 0});
      // Too few points to enclose an area. Its values have been passed over already, so the loops
      // after it still start in the right place.
      if (loop.points.size() < 3) continue;
      // A loop inside the last outer one is one of its holes.
      const auto outer = std::ranges::find(fill.rbegin(), fill.rend(), false, &Outline::is_hole);
      // Only the first point is tested, which is enough for loops that do not cross. The first
      // loop kept is always an outer one. Since only the latest outer loop is looked at, a hole
      // has to follow its own outline, before the next outer one.
      loop.is_hole = outer != fill.rend() && IsInside(loop.points.front(), *outer);
      fill.push_back(std::move(loop));
    }
    if (fill.empty()) return std::nullopt;
    return fill;
  }

  // The part's items of those instance numbers that it has.
  GeometryLinks ItemsOf(std::span<const int> ids) const {
    GeometryLinks links;
    for (const int id : ids) {
      if (const auto item = items_.find(id); item != items_.end()) links.push_back(item->second);
    }
    return links;
  }

  GeometryLinks Links(AnnotationNode node) {
    int count = 0;
    std::span<const int> ids;
    annotations_.GetLinkedGeometry(node, &count, ids);
    return ItemsOf(ids);
  }

  // Relies on the ranks of the first pass. A linked node that is itself a view or a group has no
  // rank and is passed over.
  AnnotationRanks LinkedAnnotations(AnnotationNode node) {
    int count = 0;
    std::span<const AnnotationNode> nodes;
    annotations_.GetLinkedAnnotations(node, count, nodes);
    AnnotationRanks ranks;
    for (AnnotationNode linked : nodes) {
      if (const auto rank = rank_of_.find(linked); rank != rank_of_.end())
        ranks.push_back(rank->second);
    }
    return ranks;
  }

  // The name is handed out together with visibility and width, which are not needed here.
  VRNUnicodeString NameOf(AnnotationNode node) {
    int visible = 1;
    float width = 0;
    VRNUnicodeString name;
    annotations_.GetCurveProperties(node, visible, width, name);
    return name;
  }

  AnnotationView ReadView(AnnotationNode node) {
    return {.name = NameOf(node),
            .plane = PlaneOf(annotations_, node).value_or(VRNMathPlane()),
            .annotations = LinkedAnnotations(node)};
  }

  // A saved view without a usable plane has no clipping plane, whereas ReadView falls back to a
  // default plane.
  SavedView ReadSavedView(AnnotationNode node) {
    SavedView view{.name = NameOf(node),
                   .clipping_plane = PlaneOf(annotations_, node),
                   .annotations = LinkedAnnotations(node)};
    std::array<float, 3> position{};
    std::array<float, 3> direction{};
    std::array<float, 3> up{};
    std::array<float, 3> target{};
    annotations_.GetNodePlacement(node, position, direction, up, target);
    // A direction that cannot be normalised, such as a zero one, leaves the view without a camera.
    // An unusable up direction only falls back to the y axis.
    if (const auto sight = Normalized(Vector(direction))) {
      CameraPlacement placement{Vector(position), *sight,
                                Normalized(Vector(up)).value_or(VRNMathVector{0, 1, 0}),
                                Vector(target)};
      // The reader places the eye so that the view fills this angle.
      constexpr double kFieldOfView = 27;
      view.camera = Camera{
          placement,
          {Projection::kParallel, kFieldOfView, Distance(placement.position, placement.target)}};
    }
    int count = 0;
    std::span<const int> ids;
    // Only this result marks the ids as the view's own choice of geometry; with another result the
    // field is left untouched.
    if (annotations_.GetLinkedGeometry(node, &count, ids) == kGeometrySubset)
      view.geometry = ItemsOf(ids);
    return view;
  }

  // Not owned; Pull holds the representation for as long as the reader works.
  Representation& annotations_;
  GeometryIds items_;
  std::unordered_map<AnnotationNode, std::uint32_t> rank_of_;
  std::shared_ptr<AnnotationSet> set_ = std::make_shared<AnnotationSet>();
};

std::shared_ptr<const AnnotationSet> Pull(VRNIExchangeInputDocument& input, GeometryIds ids) {
  const auto annotations = input.Representation<Representation>(kTessellatedAnnotationKind);
  // Returns before SetArrived, so the validation is told nothing for a document that has no such
  // representation.
  if (!annotations) return nullptr;
  auto set = AnnotationReader(*annotations, std::move(ids)).Read();
  // What would not load again is not kept, nor counted as transferred.
  if (set && set->FindFault()) {
    // The reader tested elements one by one and without their references, so a fault in how they
    // refer to each other can show only in this check of the whole set.
    TakeBack(kAnnotationElement, set->annotations.size());
    TakeBack(kAnnotationPlaneElement, set->views.size());
    TakeBack(kSavedViewElement, set->saved_views.size());
    set = nullptr;
  }
  // Also called with zeros when the set was dropped, so that counts stated in the file are
  // compared with nothing having arrived.
  VRNDXAnnotationSetVP::SetArrived(set ? static_cast<int>(set->annotations.size()) : 0,
                                   set ? static_cast<int>(set->saved_views.size()) : 0);
  return set;
}

}  // namespace

std::shared_ptr<const AnnotationSet> PullAnnotations(VRNIExchangeInputDocument& input,
                                                     const ExactPart* part) {
  return Pull(input, IdsOf(part));
}

std::shared_ptr<const AnnotationSet> PullAnnotations(VRNIExchangeInputDocument& input,
                                                     const MeshTree& mesh) {
  return Pull(input, IdsOf(mesh));
}

}  // namespace pelorin

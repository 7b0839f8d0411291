// The writers of faces, edges, lines and points, with their colours and styles. Faces and edges of
// one solid or shell share its coordinates list; a surface set, a line and a point set have their
// own. Every offset that the host gives is tested before it is followed.
#include <algorithm>
#include <cmath>

#include "host/base/environment.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/exchange/tessellation.h"
#include "host/math/points.h"
#include "host/step/placements.h"
#include "host/step/presentation/export_tables.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/tessellated_writers.h"
#include "host/step/tools.h"
#include "host/step/units.h"
#include "translator/export/tessellation/conversion.h"

namespace pelorin::tessellation_export {

// Its data's normals are set to `normals` where it stays.
struct FaceMesh {
  // FaceMeshOf leaves the normals in here unset. WriteFace fills them in once the mesh has its
  // final place, and before either AddFace method passes the data on.
  FaceMeshData data;
  std::vector<FloatPoint> points;     // as the host gives them
  std::vector<VRNMathPoint> corners;  // the same points
  // Holds none, one for the whole face, or exactly one for each point. FaceMeshOf drops a list of
  // any other size.
  std::vector<VRNMathPoint> normals;
};

namespace {

// Lies above 255, so a channel that the host leaves untouched fails the range tests in ColourOf
// and isn't taken for a real value.
constexpr unsigned kUndefined = 555;

VRNMathPoint ToPoint(const FloatPoint& p) { return {p[0], p[1], p[2]}; }

std::vector<VRNMathPoint> ToPoints(const std::vector<FloatPoint>& points) {
  std::vector<VRNMathPoint> result(points.size());
  for (size_t i = 0; i < points.size(); ++i) result[i] = ToPoint(points[i]);
  return result;
}

// Division drops a trailing one or two floats: 7 floats give 2 points, and the last float is
// ignored.
std::vector<FloatPoint> FloatPointsOf(std::span<const float> floats) {
  std::vector<FloatPoint> points(floats.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) {
    points[i] = {floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]};
  }
  return points;
}

// The 1-based number of the point that an offset names; nothing when it names none.
std::optional<std::int64_t> NumberOf(std::uint32_t offset, size_t count) {
  // Offsets count floats, not points. Offset 6 names the third point (6 / 3 + 1), while 7 falls
  // inside a point and is refused. With 3 points, offset 9 is refused as well, so a number from
  // here can index the points after subtracting 1.
  if (offset % 3 != 0 || offset / 3 >= count) return std::nullopt;
  return offset / 3 + 1;
}

// One bad offset refuses the whole list, so callers never work with a list that has lost some of
// its entries.
std::optional<TessIndexes> NumbersOf(std::span<const std::uint32_t> offsets, size_t count) {
  TessIndexes numbers;
  numbers.reserve(offsets.size());
  for (const std::uint32_t offset : offsets) {
    const std::optional<std::int64_t> number = NumberOf(offset, count);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

// Cuts one flat list of offsets into runs by their sizes: 7 offsets with sizes 4 and 3 give the
// runs 0 to 3 and 4 to 6. Offsets beyond the last run are left out of the result, yet they must
// still name points.
std::optional<std::vector<TessIndexes>> RunsOf(std::span<const std::uint32_t> offsets,
                                               std::span<const std::uint32_t> sizes, size_t count) {
  const std::optional<TessIndexes> numbers = NumbersOf(offsets, count);
  if (!numbers) return std::nullopt;
  std::vector<TessIndexes> runs;
  size_t start = 0;
  for (const std::uint32_t size : sizes) {
    // A run below 3 points holds no triangle. Comparing with what is left, instead of adding to
    // start, can't wrap, because start never passes the number of offsets.
    if (size < 3 || size > numbers->size() - start) return std::nullopt;
    runs.emplace_back(numbers->begin() + start, numbers->begin() + start + size);
    start += size;
  }
  return runs;
}

// Nothing when an offset names no point.
std::optional<FaceMeshData> FaceDataOf(const TessFaceTriangulation& face) {
  const size_t count = face.PointCount();
  if (face.triangles.size() % 3 != 0) return std::nullopt;
  const std::optional<TessIndexes> corners = NumbersOf(face.triangles, count);
  std::optional<std::vector<TessIndexes>> strips =
      RunsOf(face.strip_offsets, face.strip_sizes, count);
  std::optional<std::vector<TessIndexes>> fans = RunsOf(face.fan_offsets, face.fan_sizes, count);
  if (!corners || !strips || !fans) return std::nullopt;
  FaceMeshData data;
  data.triangles.reserve(corners->size() / 3);
  for (size_t i = 0; i + 2 < corners->size(); i += 3) {
    data.triangles.push_back({(*corners)[i], (*corners)[i + 1], (*corners)[i + 2]});
  }
  data.strips = std::move(*strips);
  data.fans = std::move(*fans);
  // A face without a single triangle, strip or fan is refused too, and WriteFace then reports it
  // just like one with bad offsets.
  if (data.triangles.empty() && data.strips.empty() && data.fans.empty()) return std::nullopt;
  return data;
}

// A face's triangles and points as the host gives them; nothing when it names points it lacks.
std::optional<FaceMesh> FaceMeshOf(const TessFaceTriangulation& triangulation) {
  std::optional<FaceMeshData> data = FaceDataOf(triangulation);
  std::vector<FloatPoint> points = FloatPointsOf(triangulation.points);
  if (!data || points.empty()) return std::nullopt;
  std::vector<VRNMathPoint> normals = ToPoints(FloatPointsOf(triangulation.normals));
  // One normal serves the whole face, so it is kept at any point count. Several normals that don't
  // pair up with the points are dropped, and the face is written without them.
  if (normals.size() > 1 && normals.size() != points.size()) normals.clear();
  std::vector<VRNMathPoint> corners = ToPoints(points);
  return FaceMesh{std::move(*data), std::move(points), std::move(corners), std::move(normals)};
}

// Calls `visit` with the 1-based numbers of each triangle.
template <class Visit>
void ForEachTriangle(const FaceMeshData& data, Visit visit) {
  // A strip 1, 2, 3, 4 gives (1, 2, 3) and (2, 3, 4); a fan of the same numbers gives (1, 2, 3)
  // and (1, 3, 4). The turning direction alternates along a strip and isn't corrected here, so a
  // visitor may use areas and corners but not the sign of a normal.
  for (const auto& t : data.triangles) visit(t[0], t[1], t[2]);
  for (const TessIndexes& strip : data.strips) {
    for (size_t i = 2; i < strip.size(); ++i) visit(strip[i - 2], strip[i - 1], strip[i]);
  }
  for (const TessIndexes& fan : data.fans) {
    for (size_t i = 2; i < fan.size(); ++i) visit(fan[0], fan[i - 1], fan[i]);
  }
}

// Two colours are one when they round to the same bytes.
bool SameColour(const SurfaceStyle& a, const SurfaceStyle& b) {
  // For example, 0.5 and 0.501 both round to 128 and count as the same, so such a small difference
  // creates no over-riding style.
  const auto byte = [](double value) { return std::floor(value * 255 + 0.5); };
  return byte(a.colour.red) == byte(b.colour.red) && byte(a.colour.green) == byte(b.colour.green) &&
         byte(a.colour.blue) == byte(b.colour.blue) && byte(a.transparency) == byte(b.transparency);
}

double LengthOf(const std::vector<FloatPoint>& points) {
  return PolylineLength(points.size(), [&](size_t k) { return points[k]; });
}

TessIndexes NumbersUpTo(size_t count) {
  TessIndexes numbers(count);
  for (size_t i = 0; i < count; ++i) numbers[i] = static_cast<std::int64_t>(i + 1);
  return numbers;
}

// The lowest number of the point in the face; 0 when it has none.
std::int64_t NumberInFace(WrittenFace& face, const FloatPoint& point) {
  constexpr size_t kFewPoints = 16;
  if (face.points.size() <= kFewPoints) {
    const auto found = std::ranges::find(face.points, point);
    return found == face.points.end() ? 0 : found - face.points.begin() + 1;
  }
  if (!face.numbers) {
    face.numbers = std::make_shared<PointNumbers>();
    bool is_new = false;
    for (const FloatPoint& own : face.points) face.numbers->Number(own, is_new);
  }
  return face.numbers->Find(point);
}

}  // namespace

// Read once during static initialisation. When the variable is set, ExactGeometryOf returns null
// straight away and no face gets a GEOMETRIC_LINK.
const bool kAddsCanonicalInfo = !IsEnvSet("VRNDXNoCanonicalInfo");

size_t FloatPointHash::operator()(const FloatPoint& p) const { return HashOfPoint(p); }

NodeColour Conversion::ColourOf(TessNode node) {
  // The extended interface is optional, so it is tested first. When it is absent or its call
  // fails, the colour comes from the older graphic properties below.
  if (SurfaceStyle style; plus_ && !Failed(plus_->GetNodeSurfaceStyle(node, style))) return style;
  unsigned red = kUndefined;
  unsigned green = kUndefined;
  unsigned blue = kUndefined;
  unsigned alpha = kUndefined;
  // A missing or out-of-range red, green or blue means no colour at all. A missing alpha only
  // means opaque: alpha 51 gives transparency 0.2, while the starting value 555 gives 0.
  if (Failed(representation_.GetNodeGraphicProperties(node, red, green, blue, alpha)) ||
      red > 255 || green > 255 || blue > 255) {
    return std::nullopt;
  }
  // The host gives the transparency.
  return SurfaceStyle{{red / 255.0, green / 255.0, blue / 255.0}, alpha < 256 ? alpha / 255.0 : 0};
}

// Returns 0 when the host offers no identifier, and callers pass that 0 on as it is.
int Conversion::GeometryId(TessNode node) {
  unsigned id = 0;
  if (!plus_ || Failed(plus_->GetGeometryIdentifier(node, id))) return 0;
  return static_cast<int>(id);
}

// The list is created empty on first use, and its points gather in current_.coordinate_points. An
// index from SharedIndex is a 1-based position in that vector.
SdaiAppInstance* Conversion::SharedList() {
  if (!current_.coordinates) current_.coordinates = CreateSdaiCoordinatesList(model_, "");
  return current_.coordinates;
}

std::int64_t Conversion::SharedIndex(const FloatPoint& point) {
  // Without shared points each face and edge gets points of its own on the list.
  static const bool kSharesPoints = !IsEnvSet("VRNDXSTEPTessNoWatertightWithSharePoint");
  if (!kSharesPoints) {
    current_.coordinate_points.push_back(ToPoint(point));
    return static_cast<std::int64_t>(current_.coordinate_points.size());
  }
  bool is_new = false;
  // The numbering and coordinate_points must grow together, because a new point's number is its
  // position in the vector. The third distinct point gets number 3 and lands at
  // coordinate_points[2]; adding to only one of the two would shift each later index.
  const std::int64_t number = current_.numbers.Number(point, is_new);
  if (is_new) current_.coordinate_points.push_back(ToPoint(point));
  return number;
}

// A slot holds a 1-based point number, with 0 for empty. The search starts at the hash and steps
// on until it meets the point or an empty slot. The mask works only for a table size that is a
// power of two, and the table must not be empty. The loop ends because Number keeps at least half
// of the slots free.
size_t PointNumbers::SlotOf(const FloatPoint& point) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = FloatPointHash()(point) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || points_[slots_[slot] - 1] == point) return slot;
  }
}

void PointNumbers::Grow() {
  // Sizes run 64, 128, 256 and so on, which keeps the power of two that SlotOf needs. The slots
  // are cleared and refilled from points_, so numbers already given out stay the same.
  slots_.assign(std::max<size_t>(64, 2 * slots_.size()), 0);
  for (size_t i = 0; i < points_.size(); ++i) {
    const size_t slot = SlotOf(points_[i]);
    if (slots_[slot] == 0) slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

std::int64_t PointNumbers::Number(const FloatPoint& point, bool& is_new) {
  // Growth must come before the search, since a refill moves the slots. With 64 slots the table
  // doubles once 32 points are held, as 2 * 33 is more than 64.
  if (2 * (points_.size() + 1) > slots_.size()) Grow();
  const size_t slot = SlotOf(point);
  is_new = slots_[slot] == 0;
  if (is_new) {
    // The point goes in first, so that the new size is its number. Setting the slot first would
    // give the first point 0, which means empty.
    points_.push_back(point);
    slots_[slot] = static_cast<std::uint32_t>(points_.size());
  }
  return slots_[slot];
}

std::int64_t PointNumbers::Find(const FloatPoint& point) const {
  // Adds nothing. An unknown point ends at an empty slot, whose 0 is the answer, and a table not
  // yet filled is caught beforehand because SlotOf can't search it.
  return slots_.empty() ? 0 : slots_[SlotOf(point)];
}

void Conversion::WriteFace(TessNode node, const NodeColour& inherited) {
  TessFaceTriangulation triangulation;
  // A face that the host can't triangulate is passed over without a message, whereas a
  // triangulation with unusable data is reported below.
  if (Failed(representation_.GetFaceTriangulation(node, triangulation))) return;
  std::optional<FaceMesh> mesh = FaceMeshOf(triangulation);
  if (!mesh) {
    PutMsgPars({"TESSELLATED_FACE"}, "VRNStepMsg.Exp.MeshCorrupted");
    return;
  }
  mesh->data.normals = mesh->normals;
  const NodeColour own = ColourOf(node);
  // A point that no triangle uses is written, but a reader's box does not take it in.
  std::vector<bool> used(mesh->corners.size());
  // The corner numbers are 1-based and were checked by NumberOf, so subtracting 1 always hits an
  // existing point. The pass adds to the item's sums and marks each corner, so own_points receives
  // just the points that also entered the box of the sums, each position once.
  ForEachTriangle(mesh->data, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
    current_.items.sums.AddTriangle(mesh->corners[a - 1], mesh->corners[b - 1],
                                    mesh->corners[c - 1]);
    for (const std::int64_t corner : {a, b, c}) used[corner - 1] = true;
  });
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i]) current_.items.own_points.push_back(mesh->corners[i]);
  }
  // A set's faces end here: they get no entry in current_.faces and no geometry for annotations.
  if (current_.kind == TessNodeType::kSurfaceSet) {
    AddFaceToSet(*mesh, own, inherited);
    return;
  }
  // Has to run before StyleFace, which reads the solid that this call may create. It also moves
  // mesh->points away, so the code below may use only the corners.
  SdaiAppInstance* face = AddFaceToSolid(node, *mesh);
  StyleFace(face, own, inherited);
  if (links_.for_annotations) {
    // The area is summed again for this face alone, because the running sums cover the whole item.
    GeometrySize size;
    ForEachTriangle(mesh->data, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
      const std::vector<VRNMathPoint>& corners = mesh->corners;
      size.area +=
          Norm(Cross(corners[b - 1] - corners[a - 1], corners[c - 1] - corners[a - 1])) / 2;
    });
    VRNStepTools::SetGeometry(GeometryId(node), face, size);
  }
}

// The host gives a set for each colour, so a set takes no face colours of its own.
void Conversion::AddFaceToSet(const FaceMesh& mesh, const NodeColour& own,
                              const NodeColour& inherited) {
  // A reference, so the assignment below stores the new set in current_ and later faces are added
  // to the same one.
  SdaiAppInstance*& set = current_.items.solid;
  if (!set) {
    set = CreateSdaiSurfaceSet(model_, "", CreateSdaiCoordinatesList(model_, ""));
    // Runs for the first face only, and after the set is stored, since StyleFace styles whatever
    // current_.items.solid holds. The null face rules out an over-riding style.
    StyleFace(nullptr, own, inherited);
  }
  AddFaceToSurfSet(*set, mesh.corners, mesh.data);
}

// A face of a solid or shell numbers its points on the shared list, and is linked to the exact face
// it was meshed from.
SdaiAppInstance* Conversion::AddFaceToSolid(TessNode node, FaceMesh& mesh) {
  FaceMeshData& data = mesh.data;
  // Translates the face's own numbers into the shared ones, while the triangles keep the face's
  // own. If the face's points 1, 2, 3 are shared points 7, 8, 4, the index is {7, 8, 4} and a
  // triangle (1, 2, 3) stays as it is.
  data.pnindex.reserve(mesh.points.size());
  for (const FloatPoint& point : mesh.points) data.pnindex.push_back(SharedIndex(point));
  SdaiAppInstance* face = CreateSdaiFaceMesh(model_, "", SharedList(), data);
  SdaiAppInstance*& solid = current_.items.solid;
  // The first face creates the item that holds the later ones, and the kind of the current node
  // settles whether it is a shell or a solid.
  if (!solid) {
    solid = current_.kind == TessNodeType::kShell ? CreateSdaiSurfacicMesh(model_, "")
                                                  : CreateSdaiSolidMesh(model_, "");
  }
  solid->AddMember("ITEMS", face);
  if (const SdaiAppInstance* exact = ExactGeometryOf(node)) face->PutAttr("GEOMETRIC_LINK", exact);
  // Remembers the face for WriteConnectingEdge, which finds both of its faces by node and compares
  // their points. Faces therefore have to be written before their edges. The points may be moved
  // only here, after the loop above has read them.
  current_.faces[node] = {face, std::move(mesh.points)};
  return face;
}

// The exact face written beside the mesh, else the surface that the host says the face lies on.
const SdaiAppInstance* Conversion::ExactGeometryOf(TessNode node) {
  if (!kAddsCanonicalInfo) return nullptr;
  if (links_.to_exact) {
    const SdaiAppInstance* exact = VRNStepTools::GetSTEPGeoByQMKId(GeometryId(node));
    // An entity of another kind, or none, isn't an answer yet: the search goes on with the surface
    // data from the host.
    if (IsKindOf(exact, "FACE") || IsKindOf(exact, "SURFACE")) return exact;
  }
  unsigned kind = static_cast<unsigned>(TessGeometry::kNone);
  if (Failed(representation_.GetGeometricLink(node, kind))) return nullptr;
  TessTriple location{};
  // The sphere call fills in no axis, so its placement keeps this default direction.
  TessTriple axis{0, 0, 1};
  double value = 0;
  // A function, so that location and axis are read after the host has filled them in, and so that
  // no placement is created when the host call fails.
  const auto position = [&] {
    return CreateSdaiAxis2Placement3D(model_, "",
                                      VRNMathPoint{location[0], location[1], location[2]},
                                      VRNMathVector{axis[0], axis[1], axis[2]}, std::nullopt);
  };
  // The host's lengths are in millimetres: with an output unit of 25.4 mm, a radius of 50.8 is
  // written as 2.
  const auto length = [](double mm) { return mm / MillimetresPerOutputUnit(); };
  switch (static_cast<TessGeometry>(kind)) {
    case TessGeometry::kFace:
    case TessGeometry::kFlatFace:
      if (Failed(representation_.GetPlaneData(node, location, axis))) return nullptr;
      return Make(model_, "PLANE").Set("NAME", "").Set("POSITION", position());
    case TessGeometry::kCylinderFace:
      if (Failed(representation_.GetCylinderData(node, location, axis, value))) return nullptr;
      return Make(model_, "CYLINDRICAL_SURFACE")
          .Set("NAME", "")
          .Set("POSITION", position())
          .Set("RADIUS", length(value));
    case TessGeometry::kConeFace:
      // The location is the apex, where the cone's radius is 0.
      if (Failed(representation_.GetConeData(node, location, axis, value))) return nullptr;
      return Make(model_, "CONICAL_SURFACE")
          .Set("NAME", "")
          .Set("POSITION", position())
          .Set("RADIUS", 0.0)
          .Set("SEMI_ANGLE", value);
    case TessGeometry::kSphereFace:
      if (Failed(representation_.GetSphereData(node, location, value))) return nullptr;
      return Make(model_, "SPHERICAL_SURFACE")
          .Set("NAME", "")
          .Set("POSITION", position())
          .Set("RADIUS", length(value));
    // Other kinds of geometry get no link, and the face is written without the attribute.
    default:
      return nullptr;
  }
}

// The solid takes the colour of its container, else that of its first coloured face; a face of
// another colour over-rides it, unless a container decides.
void Conversion::StyleFace(SdaiAppInstance* face, const NodeColour& own,
                           const NodeColour& inherited) {
  SdaiAppInstance* solid = current_.items.solid;
  // With no container colour, faces that are plain, red, red and blue go like this: the first sets
  // nothing, the second colours the solid red, the third matches it, and the fourth gets an
  // over-riding blue. The plain face shows the red of the solid.
  if (!current_.solid_style) {
    const NodeColour& colour = inherited ? inherited : own;
    if (!colour) return;
    current_.solid_style = CreateSdaiStyledItem(model_, " ", Create_Colour(model_, *colour), solid);
    current_.solid_colour = colour;
    Ajoute_ListOfSIBrep(current_.solid_style);
    return;
  }
  // The over-riding style refers to the solid's style, which is why this is reached only once that
  // style exists. solid_colour was set together with it, so it holds a value here.
  if (inherited || !own || !face || SameColour(*own, *current_.solid_colour)) return;
  Ajoute_ListOfSIBrep(
      CreateSdaiOverRidingSI(model_, " ", Create_Colour(model_, *own), face, current_.solid_style));
}

void Conversion::WriteEdge(TessNode node) {
  const EdgeExport mode = VRNStepTools::AreEdgeInTessAuthorized();
  // A surface set has no items to hold an edge.
  if (mode == EdgeExport::kNone || !current_.items.solid ||
      current_.kind == TessNodeType::kSurfaceSet) {
    return;
  }
  std::vector<FloatPoint> points;
  TessConnectingEdge connecting;
  // Any result other than S_OK, even another success code, takes the polyline instead.
  if (representation_.GetConnectingEdge(node, connecting) == S_OK) {
    const std::vector<FloatPoint> face_points = FloatPointsOf(connecting.points);
    const std::optional<TessIndexes> side1 = NumbersOf(connecting.offsets, face_points.size());
    // These numbers count within the first face's points, and are kept as its side of the edge. A
    // bad offset or a single point drops the edge without trying the polyline.
    if (!side1 || side1->size() < 2) return;
    for (const std::int64_t number : *side1) points.push_back(face_points[number - 1]);
    // In the other permitted modes the points just read still make a plain edge.
    if (mode == EdgeExport::kConnecting) {
      WriteConnectingEdge(node, connecting, *side1, points);
      return;
    }
  } else {
    std::span<const float> floats;
    unsigned polylines = 0;
    if (Failed(representation_.GetEdgePolyline(node, floats, polylines))) return;
    points = FloatPointsOf(floats);
  }
  WritePlainEdge(node, points);
}

// Between two written faces of the current solid; a plain edge when its points are not all on the
// second face.
void Conversion::WriteConnectingEdge(TessNode node, const TessConnectingEdge& connecting,
                                     const TessIndexes& side1,
                                     const std::vector<FloatPoint>& points) {
  const auto face1 = current_.faces.find(connecting.face1);
  const auto face2 = current_.faces.find(connecting.face2);
  // A connection needs both face instances. If either was not written, the edge is dropped and not
  // turned into a plain one.
  if (face1 == current_.faces.end() || face2 == current_.faces.end()) return;
  TessIndexes side2;
  for (const FloatPoint& point : points) {
    const std::int64_t number = NumberInFace(face2->second, point);
    // Stopping at the first unmatched point leaves side2 shorter than points, which is what the
    // size test below looks for.
    if (number == 0) break;
    side2.push_back(number);
  }
  if (side2.size() != points.size()) {
    WritePlainEdge(node, points);
    return;
  }
  // Shared numbers are taken only after the second face has matched. When sharing is switched off,
  // each SharedIndex call adds a point, so numbering earlier would add the points twice whenever
  // the plain edge takes over.
  TessIndexes strip;
  for (const FloatPoint& point : points) strip.push_back(SharedIndex(point));
  // Strip, side1 and side2 run in step: entry k names the same point on the shared list, in the
  // first face and in the second.
  SdaiAppInstance* edge =
      CreateSdaiConnectingEdgeMesh(model_, "", SharedList(), strip, face1->second.instance, side1,
                                   face2->second.instance, side2);
  current_.items.solid->AddMember("ITEMS", edge);
  face1_length_ += LengthOf(points);
  face2_length_ += LengthOf(points);
  if (links_.for_annotations) {
    VRNStepTools::SetGeometry(GeometryId(node), edge, GeometrySize{.length = LengthOf(points)});
  }
}

void Conversion::WritePlainEdge(TessNode node, const std::vector<FloatPoint>& points) {
  // Needed for the host's polylines, which come here unchecked; points from a connecting edge
  // already number two or more.
  if (points.size() < 2) return;
  TessIndexes strip;
  for (const FloatPoint& point : points) strip.push_back(SharedIndex(point));
  SdaiAppInstance* edge = CreateSdaiEdgeMesh(model_, "", SharedList(), strip);
  current_.items.solid->AddMember("ITEMS", edge);
  edge_length_ += LengthOf(points);
  if (links_.for_annotations) {
    VRNStepTools::SetGeometry(GeometryId(node), edge, GeometrySize{.length = LengthOf(points)});
  }
}

std::optional<CurveStyle> Conversion::CurveStyleOf(TessNode node, const NodeColour& colour) {
  // The given colour is only the starting value. ReadCurveStyle gets the style to work on, so
  // callers read the colour back from the result. The result always holds a value, which lets
  // WriteLine use it without a test.
  CurveStyle style{.colour = colour ? std::optional(colour->colour) : std::nullopt};
  ReadCurveStyle(escapes_, node, style);
  return style;
}

void Conversion::WriteLine(TessNode node, const NodeColour& inherited) {
  std::span<const float> floats;
  unsigned polylines = 0;
  if (Failed(representation_.GetEdgePolyline(node, floats, polylines))) return;
  const std::vector<FloatPoint> points = FloatPointsOf(floats);
  if (points.size() < 2) return;
  const std::vector<VRNMathPoint> line = ToPoints(points);
  // The line has its own list, so its points are simply numbered 1 to n in order and don't pass
  // through SharedIndex.
  SdaiAppInstance* edge = CreateSdaiEdgeMesh(
      model_, "", CreateSdaiCoordinatesList(model_, "", line), NumbersUpTo(line.size()));
  SdaiAppInstance*& wire = current_.items.wire;
  if (!wire) {
    wire = CreateSdaiWireMesh(model_, "");
    // A wire node is told of as a whole; a line elsewhere makes a wire of its own.
    if (!current_.wire_told) PutReport("TESSELLATED WIRE", ElementStatus::kTransferred);
  }
  wire->AddMember("ITEMS", edge);
  for (size_t i = 1; i < line.size(); ++i) current_.items.sums.AddSegment(line[i - 1], line[i]);
  // Unlike a face, a line uses each of its points, so none is filtered out.
  current_.items.own_points.insert(current_.items.own_points.end(), line.begin(), line.end());

  const NodeColour own = ColourOf(node);
  const std::optional<CurveStyle> style = CurveStyleOf(node, inherited ? inherited : own);
  // The first line styles the whole wire, even when it has no colour. For lines of red, red and
  // green without a container colour, the wire becomes red and only the third line gets an
  // over-riding style. Only the colour decides this; no other difference is compared.
  if (!current_.wire_style) {
    current_.wire_style =
        CreateSdaiStyledItem(model_, " ", CreateSdaiPSA(model_, {.curve = style}), wire);
    current_.wire_colour = style->colour;
    AjouteEdgeWireSI(current_.wire_style);
  } else if (!inherited && style->colour != current_.wire_colour) {
    AjouteEdgeWireSI(CreateSdaiOverRidingSI(model_, " ", CreateSdaiPSA(model_, {.curve = style}),
                                            edge, current_.wire_style));
  }
  if (links_.for_annotations) {
    VRNStepTools::SetGeometry(GeometryId(node), edge, GeometrySize{.length = LengthOf(points)});
  }
}

void Conversion::WritePoints(TessNode node, const NodeColour& inherited) {
  std::span<const float> floats;
  if (Failed(representation_.GetPointSet(node, floats))) return;
  const std::vector<VRNMathPoint> points = ToPoints(FloatPointsOf(floats));
  if (points.empty()) return;
  SdaiAppInstance*& set = current_.items.points;
  PutReport("TESSELLATED POINT", ElementStatus::kTransferred, static_cast<int>(points.size()));
  // Later point sets join the first: their points go on the same list and they take the style
  // already written, so their own colour and marker aren't read.
  if (set) {
    const size_t first = PopulateSdaiCoordinatesList(*current_.point_coordinates, points);
    // The added points are numbered from first + 1, which relies on first being the count already
    // on the list: with 3 there and 2 added, the new numbers are 4 and 5.
    for (size_t i = 1; i <= points.size(); ++i) set->AddMember("POINT_LIST", first + i);
    return;
  }
  current_.point_coordinates = CreateSdaiCoordinatesList(model_, "", points);
  set = CreateSdaiPointSet(model_, "", current_.point_coordinates, NumbersUpTo(points.size()));
  // Whatever the host doesn't give keeps the default of the style, and the set is styled even
  // without a colour or marker.
  PointStyle style;
  const NodeColour colour = inherited ? inherited : ColourOf(node);
  if (colour) style.colour = colour->colour;
  if (const std::optional<PointMarker> marker = ReadPointMarker(escapes_, node)) {
    style.marker = *marker;
  }
  current_.point_style =
      CreateSdaiStyledItem(model_, " ", CreateSdaiPSA(model_, {.point = style}), set);
  AjouteEdgeWireSI(current_.point_style);
}

}  // namespace pelorin::tessellation_export

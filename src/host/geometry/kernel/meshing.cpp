/*
 * Turns each body into triangles, edges, wires and points in the body's own coordinates. The
 * sheets of a shell are built, settled into kernel faces and triangulated together, then collected
 * as one mesh per sheet, turned to agree with each other and outwards. The fineness depends on the
 * summed area and box, so the sheets must be settled before any is meshed. A sheet that fails at
 * one step becomes a problem and is skipped by the later ones.
 */
#include "host/geometry/kernel/meshing.h"

#include <algorithm>
#include <span>

#include "host/base/interruption.h"
#include "host/geometry/kernel/body_parts.h"
#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/face_builder.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/integrals.h"
#include "host/geometry/kernel/mesher.h"
#include "host/geometry/kernel/triangulations.h"

namespace pelorin::geometry {
namespace {

double ConeVolume(const FaceMesh& face, const VRNMathPoint& apex) {
  double volume = 0;
  for (const auto& [a, b, c] : face.triangles) {
    // A signed tetrahedron: an apex at the origin and corners at 1 on each axis give 1/6. Over a
    // closed mesh the sum does not depend on the apex.
    volume += Dot(face.points[a] - apex, Cross(face.points[b] - apex, face.points[c] - apex)) / 6;
  }
  return volume;
}

void TurnOver(FaceMesh& face) {
  // The points stay where they are, so indices into them that were handed out earlier remain
  // valid.
  for (auto& triangle : face.triangles) std::swap(triangle[1], triangle[2]);
  for (VRNMathVector& normal : face.normals) normal = -normal;
}

// Meshes the faces of one shell together, so that they meet along their edges.
class GroupMesher {
 public:
  GroupMesher(const Shape& shape, const SheetGroup& group, std::vector<Problem>& problems)
      : shape_(shape),
        group_(group),
        problems_(problems),
        builder_(shape),
        drafts_(group.sheets.size()) {}

  void AddTo(BodyMesh& body) && {
    ForEachSheet([this](ItemId item, Draft& draft) { Build(item, draft); });
    ForEachSheet([this](ItemId, Draft& draft) { Settle(draft); });
    // The mesher goes on after a face that fails; that face is then found to have no triangles.
    Attempt([this] { Triangulate(faces_, area_, box_); });
    Orient();
    // The body may already hold the faces of earlier shells, which must not be turned again.
    const size_t first = body.faces.size();
    Collect(body);
    TurnOutwards(std::span(body.faces).subspan(first));
  }

 private:
  struct Draft {
    KernelSheet sheet;
    std::vector<TopoDS_Face> faces;
    std::vector<EdgeUse> uses;
    FaceMesh mesh;
    bool reversed = false;  // by its shell
    bool failed = false;
  };

  // A sheet that fails is reported, and takes no further part.
  void ForEachSheet(const std::function<void(ItemId, Draft&)>& work) {
    for (size_t i = 0; i < drafts_.size(); ++i) {
      StopIfInterruptionAsked();
      if (drafts_[i].failed) continue;
      const ItemId item = group_.sheets[i].item;
      if (!AttemptItem(shape_, item, problems_, [&] { work(item, drafts_[i]); })) {
        // The emptied draft keeps its place, so drafts_[i] still belongs to group_.sheets[i].
        drafts_[i] = {.failed = true};
      }
    }
  }

  void Build(ItemId item, Draft& draft) {
    std::optional<Polygon> polygon = AsPolygon(shape_, item);
    if (!polygon) {
      draft.sheet = builder_.Build(item);
      draft.uses = builder_.UsesOf(draft.sheet);
      return;
    }
    draft.uses = std::move(polygon->uses);
    // Without a normal there is no mesh and no failure either; the uses still go to Orient.
    if (!polygon->normal) return;
    if (polygon->loops.size() == 1 && polygon->loops[0].size() == 3) {
      // A lone triangle is its own mesh. Its sheet stays null, so Settle passes it over.
      draft.mesh = {item, polygon->loops[0], std::vector(3, *polygon->normal), {{0, 1, 2}}};
    } else {
      draft.sheet = FaceBuilder::Build(*polygon);
    }
  }

  void Settle(Draft& draft) {
    if (draft.sheet.shape.IsNull()) return;
    draft.faces = builder_.FacesOf(draft.sheet);
    if (draft.faces.empty()) throw Unusable("its boundary encloses nothing");
    for (const TopoDS_Face& face : draft.faces) {
      // The mesher is given only faces that have an area: on others it may never end.
      area_ += Integrate(face, {}).area.amount;
      box_.Add(BoxOf(face));
    }
    // Reached once each face has passed Integrate, so a sheet that throws there sends nothing to
    // the mesher.
    faces_.insert(faces_.end(), draft.faces.begin(), draft.faces.end());
  }

  void Orient() {
    std::vector<std::vector<EdgeUse>> uses;
    uses.reserve(drafts_.size());
    for (Draft& draft : drafts_) uses.push_back(std::move(draft.uses));
    const std::vector<bool> reversed = FindReversedSheets(group_, std::move(uses));
    for (size_t i = 0; i < drafts_.size(); ++i) drafts_[i].reversed = reversed[i];
  }

  void Collect(BodyMesh& body) {
    EdgeCollector edges(builder_);
    ForEachSheet([&](ItemId item, Draft& draft) {
      // Also true for a draft without kernel faces, which lets the lone triangles through.
      if (!std::ranges::all_of(draft.faces, HasTriangles)) throw Unusable("it cannot be meshed");
      std::vector<size_t> first_points;
      for (const TopoDS_Face& face : draft.faces) {
        first_points.push_back(draft.mesh.points.size());
        AppendTriangles(face, draft.mesh);
      }
      if (draft.mesh.triangles.empty()) return;
      for (size_t i = 0; i < draft.faces.size(); ++i) {
        // The mesh gets the index body.faces.size() when it is pushed below, so its edges must be
        // added before that. Two faces of 10 and 7 points start at points 0 and 10.
        edges.Add(draft.faces[i], body.faces.size(), first_points[i]);
      }
      // Two reversals cancel: the mesh is turned when just one of the two flags is set.
      if (draft.sheet.reversed != draft.reversed) TurnOver(draft.mesh);
      draft.mesh.item = item;
      body.faces.push_back(std::move(draft.mesh));
    });
    std::move(edges).AppendTo(body.edges);
  }

  void TurnOutwards(std::span<FaceMesh> faces) const {
    if (group_.role == ShellRole::kIndependent || faces.empty()) return;
    double volume = 0;
    // Any apex serves a closed shell; one of its own points keeps the terms small when the shell
    // lies far from the origin.
    for (const FaceMesh& face : faces) volume += ConeVolume(face, faces.front().points.front());
    if (IsInsideOut(group_, volume)) std::ranges::for_each(faces, TurnOver);
  }

  const Shape& shape_;
  const SheetGroup& group_;
  std::vector<Problem>& problems_;
  FaceBuilder builder_;
  std::vector<Draft> drafts_;
  std::vector<TopoDS_Face> faces_;
  double area_ = 0;
  VRNMathBox box_;
};

BodyMesh MeshBody(const Shape& shape, const BodyParts& parts, std::vector<Problem>& problems) {
  BodyMesh body;
  for (const SheetGroup& group : parts.groups) GroupMesher(shape, group, problems).AddTo(body);
  for (const ItemId strand : parts.strands) {
    AttemptItem(shape, strand, problems, [&] {
      std::vector<VRNMathPoint> points = PolylineOf(SpansOfStrand(shape, strand));
      // A strand of fewer than two points is dropped without a problem.
      if (points.size() >= 2) body.wires.push_back({strand, std::move(points)});
    });
  }
  for (const ItemId point : parts.points) {
    AttemptItem(shape, point, problems, [&] {
      body.points.push_back({point, PositionOf(shape, point)});
    });
  }
  return body;
}

}  // namespace

ShapeMesh Mesh(const Shape& shape) {
  Inventory inventory = TakeInventory(shape, {});
  // Indexed by body id, so bodies that the inventory does not list keep an empty mesh.
  ShapeMesh mesh{std::vector<BodyMesh>(shape.bodies.size()), std::move(inventory.problems)};
  for (const BodyParts& parts : inventory.bodies) {
    mesh.bodies[parts.body.value] = MeshBody(shape, parts, mesh.problems);
  }
  return mesh;
}

}  // namespace pelorin::geometry

#include "host/geometry/kernel/meshing.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <span>

#include "host/geometry/kernel/body_parts.h"
#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/face_builder.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/integrals.h"
#include "host/geometry/kernel/triangulations.h"

namespace pelorin::geometry {
namespace {

// Chords turn by at most this angle, and stray by at most this fraction of the size of what is
// meshed. Both are relative, so the number of triangles does not depend on the numbers in a file.
constexpr double kAngle = 0.2;
constexpr double kDeflection = 1e-3;

double DeflectionFor(const VRNMathBox& box) {
  constexpr double kFinest = 1e-5;
  return std::max(kFinest, kDeflection * box.Diagonal());
}

std::vector<VRNMathPoint> PolylineOf(const std::vector<Span>& spans) {
  std::vector<VRNMathPoint> points;
  for (const Span& span : spans) {
    const double deflection = DeflectionFor(BoxOf(span));
    const GCPnts_TangentialDeflection chords(GeomAdaptor_Curve(span.curve), span.first, span.last,
                                             kAngle, deflection, 2, 1e-9, deflection / 10);
    const int count = chords.NbPoints();
    for (int i = points.empty() ? 1 : 2; i <= count; ++i) {
      points.push_back(FromKernel(chords.Value(span.reversed ? count + 1 - i : i)));
    }
  }
  return points;
}

double ConeVolume(const FaceMesh& face, const VRNMathPoint& apex) {
  double volume = 0;
  for (const auto& [a, b, c] : face.triangles) {
    volume += Dot(face.points[a] - apex, Cross(face.points[b] - apex, face.points[c] - apex)) / 6;
  }
  return volume;
}

void TurnOver(FaceMesh& face) {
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
    Attempt([this] { Triangulate(); });

    EdgeCollector edges(builder_);
    const size_t first = body.faces.size();
    const std::vector<bool> reversed = FindReversedSheets(group_, TakeUses());
    ForEachSheet([&](ItemId item, Draft& draft) {
      if (draft.mesh.triangles.empty() && draft.faces.empty()) return;
      draft.mesh.item = item;
      for (const TopoDS_Face& face : draft.faces) RequireTriangles(face);
      for (const TopoDS_Face& face : draft.faces) {
        edges.Add(face, body.faces.size(), draft.mesh.points.size());
        AppendTriangles(face, draft.mesh);
      }
      if (draft.sheet.reversed != reversed[&draft - drafts_.data()]) TurnOver(draft.mesh);
      body.faces.push_back(std::move(draft.mesh));
    });
    std::move(edges).AppendTo(body.edges);
    TurnOutwards(std::span(body.faces).subspan(first));
  }

 private:
  struct Draft {
    KernelSheet sheet;
    std::vector<TopoDS_Face> faces;
    std::vector<EdgeUse> uses;
    FaceMesh mesh;
    bool failed = false;
  };

  // A sheet that fails is reported, and takes no further part.
  void ForEachSheet(const std::function<void(ItemId, Draft&)>& work) {
    for (size_t i = 0; i < drafts_.size(); ++i) {
      if (drafts_[i].failed) continue;
      const ItemId item = group_.sheets[i].item;
      if (!AttemptItem(shape_, item, problems_, [&] { work(item, drafts_[i]); })) {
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
    if (!polygon->normal) return;
    if (polygon->loops.size() == 1 && polygon->loops[0].size() == 3) {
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
      Integrate(face, {});
      box_.Add(BoxOf(face));
    }
  }

  void Triangulate() const {
    const BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const Draft& draft : drafts_) {
      for (const TopoDS_Face& face : draft.faces) builder.Add(all, face);
    }
    IMeshTools_Parameters parameters;
    parameters.Angle = kAngle;
    parameters.Deflection = DeflectionFor(box_);
    parameters.InParallel = true;
    if (!box_.IsEmpty()) BRepMesh_IncrementalMesh(all, parameters);
  }

  std::vector<std::vector<EdgeUse>> TakeUses() {
    std::vector<std::vector<EdgeUse>> uses;
    for (Draft& draft : drafts_) uses.push_back(std::move(draft.uses));
    return uses;
  }

  void TurnOutwards(std::span<FaceMesh> faces) const {
    if (group_.role == ShellRole::kIndependent || faces.empty()) return;
    double volume = 0;
    for (const FaceMesh& face : faces) volume += ConeVolume(face, faces.front().points.front());
    if (IsInsideOut(group_, volume)) std::ranges::for_each(faces, TurnOver);
  }

  const Shape& shape_;
  const SheetGroup& group_;
  std::vector<Problem>& problems_;
  FaceBuilder builder_;
  std::vector<Draft> drafts_;
  VRNMathBox box_;
};

BodyMesh MeshBody(const Shape& shape, const BodyParts& parts, std::vector<Problem>& problems) {
  BodyMesh body;
  for (const SheetGroup& group : parts.groups) GroupMesher(shape, group, problems).AddTo(body);
  for (const ItemId strand : parts.strands) {
    AttemptItem(shape, strand, problems, [&] {
      std::vector<VRNMathPoint> points = PolylineOf(SpansOfStrand(shape, strand));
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
  ShapeMesh mesh{std::vector<BodyMesh>(shape.bodies.size()), std::move(inventory.problems)};
  for (const BodyParts& parts : inventory.bodies) {
    mesh.bodies[parts.body.value] = MeshBody(shape, parts, mesh.problems);
  }
  return mesh;
}

}  // namespace pelorin::geometry

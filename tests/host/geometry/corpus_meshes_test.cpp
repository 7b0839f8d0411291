// Meshes of the files from other systems: closed where their solids are, and close to the surfaces
// that they stand for.
#include <gmock/gmock.h>

#include <Geom_BSplineSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "host/document/exact_part.h"
#include "host/document/mesh.h"
#include "host/geometry/kernel/meshing.h"
#include "support/imported.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using geometry::FaceId;

const char* const kForeignFiles[] = {"bracket_assembly_ap203e2.stp",
                                     "bracket_assembly_ap214.stp",
                                     "camera_plug_ap242.stp",
                                     "circuit_board_ap214.stp",
                                     "cube_hole_ap214.stp",
                                     "expansion_card_ap203.stp",
                                     "finger_shell_ap242.stp",
                                     "gimbal_ap242.stp",
                                     "handle_ap242.stp",
                                     "motor_holder_ap214.stp",
                                     "nut_ap203.stp",
                                     "rotation_pitch_ap242.stp",
                                     "screw_ap214.stp",
                                     "servo_ap242.stp",
                                     "three_bodies_ap214.stp",
                                     "wrist_ap214.stp"};

// Calls `visit` once with each document that gives some product of the tree its geometry.
void ForEachShape(VRNDocument& document, const std::function<void(VRNDocument&)>& visit) {
  std::set<VRNDocument*> seen;
  const std::function<void(VRNProduct&)> walk = [&](VRNProduct& product) {
    VRNDocument* shape = product.GetShapeDocument();
    if (shape && seen.insert(shape).second) visit(*shape);
    for (const VRNIProduct_var& child : product.GetChildren()) walk(*child);
  };
  walk(document.RootProduct());
}

using Position = std::tuple<double, double, double>;

Position At(const VRNMathPoint& p) { return {p.x, p.y, p.z}; }

// The sides of the body's triangles that no triangle of the body goes back along, where a side is
// known by the positions of its ends.
int UnpairedSides(const MeshBody& body) {
  std::map<std::pair<Position, Position>, int> sides;
  for (const MeshFace& face : body.faces) {
    face.ForEachTriangle([&](const VRNMathPoint& a, const VRNMathPoint& b, const VRNMathPoint& c) {
      ++sides[{At(a), At(b)}];
      ++sides[{At(b), At(c)}];
      ++sides[{At(c), At(a)}];
    });
  }
  int unpaired = 0;
  for (const auto& [side, count] : sides) {
    const auto back = sides.find({side.second, side.first});
    unpaired += std::max(0, count - (back == sides.end() ? 0 : back->second));
  }
  return unpaired;
}

class ForeignFile : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { REQUIRE_TEST_DATA(); }
};

// On the roads that write the kernel's mesh: a tessellated Part 21 file, and a .wvr file.
TEST_P(ForeignFile, IsWrittenAsMeshedSolidsWithoutAGap) {
  const Scratch folder;
  for (const auto& [name, options] :
       {std::pair<std::string, std::vector<std::string>>{"out.stp", {"--shape", "tessellated"}},
        {"out.wvr", {}}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> arguments{"convert", Corpus(GetParam()), folder / name};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = RunPelorin(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Imported back(folder / name);
    ASSERT_TRUE(back.document);
    int solids = 0;
    ForEachShape(*back.document, [&](VRNDocument& shape) {
      if (!shape.content.mesh) return;
      for (const MeshBody& body : shape.content.mesh->bodies) {
        if (body.kind != MeshBodyKind::kSolid) continue;
        ++solids;
        EXPECT_EQ(UnpairedSides(body), 0) << "in the solid " << body.id;
      }
    });
    EXPECT_GT(solids, 0);
  }
}

// How far a point is from a surface; a distance within the bound may be told as anything within it.
using Distance = std::function<std::optional<double>(const VRNMathPoint&, double bound)>;

// How far a point is from a plane, a cylinder, a cone, a sphere or a torus, by arithmetic. The
// surfaces are whole: both halves of a cone, and both sides of a torus whose tube passes its axis.
template <class Kind>
requires requires(const Kind& kind) { kind.position; }
std::optional<double> Off(const Kind& s, const VRNMathPoint& point) {
  using namespace geometry;
  const VRNMathPoint q = s.position.Frame().RigidInverse() * point;
  const double rho = std::hypot(q.x, q.y);
  if constexpr (std::is_same_v<Kind, Plane>) return std::abs(q.z);
  if constexpr (std::is_same_v<Kind, Cylinder>) return std::abs(rho - s.radius);
  if constexpr (std::is_same_v<Kind, Sphere>) return std::abs(std::hypot(rho, q.z) - s.radius);
  if constexpr (std::is_same_v<Kind, Cone>) {
    const double radius = std::abs(s.radius + q.z * std::tan(s.semi_angle));
    return std::abs(rho - radius) * std::cos(s.semi_angle);
  }
  if constexpr (std::is_same_v<Kind, Torus>) {
    const auto off_tube = [&](double centre) {
      return std::abs(std::hypot(rho - centre, q.z) - s.minor_radius);
    };
    return std::min(off_tube(s.major_radius), off_tube(-s.major_radius));
  }
  return std::nullopt;
}

template <class Values>
TColStd_Array1OfReal Reals(const Values& values) {
  TColStd_Array1OfReal array(1, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) array(static_cast<int>(i) + 1) = values[i];
  return array;
}

TColStd_Array1OfInteger Integers(const std::vector<int32_t>& values) {
  TColStd_Array1OfInteger array(1, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) array(static_cast<int>(i) + 1) = values[i];
  return array;
}

// The kernel's B-spline made from the file's own knots, poles and weights, whose distance from a
// point the kernel finds.
Distance OffSpline(const geometry::BSplineSurface& spline) {
  if (spline.kind != geometry::SplineKind::kWithKnots) return nullptr;
  const int rows = static_cast<int>(spline.u_count());
  const int columns = static_cast<int>(spline.v_count);
  TColgp_Array2OfPnt poles(1, rows, 1, columns);
  TColStd_Array2OfReal weights(1, rows, 1, columns);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const size_t at = static_cast<size_t>(i) * spline.v_count + j;
      const VRNMathPoint& pole = spline.poles[at];
      poles(i + 1, j + 1) = gp_Pnt(pole.x, pole.y, pole.z);
      weights(i + 1, j + 1) = spline.weights.empty() ? 1 : spline.weights[at];
    }
  }
  try {
    const Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(
        poles, weights, Reals(spline.u.knots), Reals(spline.v.knots),
        Integers(spline.u.multiplicities), Integers(spline.v.multiplicities), spline.u.degree,
        spline.v.degree);
    const auto analysis = std::make_shared<ShapeAnalysis_Surface>(surface);
    auto last = std::make_shared<std::optional<gp_Pnt2d>>();
    // A search from the last point found is quick, but may end at a point that is not nearest.
    return [analysis, last](const VRNMathPoint& p, double bound) -> std::optional<double> {
      const gp_Pnt point(p.x, p.y, p.z);
      constexpr double kPrecision = 1e-7;
      if (*last) {
        *last = analysis->NextValueOfUV(**last, point, kPrecision);
        if (analysis->Gap() <= bound) return analysis->Gap();
      }
      *last = analysis->ValueOfUV(point, kPrecision);
      return analysis->Gap();
    };
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// Null for a surface of another kind.
Distance DistanceFrom(const geometry::Surface& surface) {
  return std::visit(
      [&]<class Kind>(const Kind& s) -> Distance {
        if constexpr (std::is_same_v<Kind, geometry::BSplineSurface>) return OffSpline(s);
        if constexpr (requires { Off(s, VRNMathPoint()); }) {
          return [s](const VRNMathPoint& point, double) { return Off(s, point); };
        }
        return nullptr;
      },
      surface.geometry);
}

// Where a flat triangle strays furthest from a surface that bulges or hollows evenly: at its
// middle, or at the middle of a side.
std::vector<VRNMathPoint> Probes(const VRNMathPoint& a, const VRNMathPoint& b,
                                 const VRNMathPoint& c) {
  return {a + (b - a) / 2, b + (c - b) / 2, c + (a - c) / 2, a + ((b - a) + (c - a)) / 3};
}

// The kernel's mesh of every body, against the planes, cylinders, cones, spheres, tori and
// B-splines of its faces.
TEST_P(ForeignFile, HasMeshesWithinAThousandthOfTheirBodyOfTheirSurfaces) {
  const Imported imported(Corpus(GetParam()));
  ASSERT_TRUE(imported.document);
  int faces = 0;
  ForEachShape(*imported.document, [&](VRNDocument& document) {
    if (!document.content.exact) return;
    const geometry::Shape& shape = document.content.exact->shape;
    for (const geometry::BodyMesh& body : geometry::Mesh(shape).bodies) {
      VRNMathBox box;
      for (const geometry::FaceMesh& face : body.faces) {
        for (const VRNMathPoint& point : face.points) box.Add(point);
      }
      const double deflection = 1e-3 * box.Diagonal();
      for (const geometry::FaceMesh& face : body.faces) {
        const FaceId id = face.item.As<geometry::Face>();
        if (!id) continue;
        const Distance distance = DistanceFrom(shape[shape[id].surface]);
        if (!distance) continue;
        ++faces;
        double furthest = 0;
        for (const auto& [i, j, k] : face.triangles) {
          for (const VRNMathPoint& probe : Probes(face.points[i], face.points[j], face.points[k])) {
            furthest = std::max(furthest, distance(probe, deflection).value_or(0));
          }
        }
        EXPECT_LE(furthest, deflection) << "face #" << shape.LabelOf(face.item)->source;
      }
    }
  });
  EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ForeignFile, testing::ValuesIn(kForeignFiles),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::ranges::replace(name, '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace pelorin

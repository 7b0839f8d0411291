// Faceted B-reps read as meshes on request: every face faces the way the file says, and the file's
// own meshes and stated measures are read as without the request.
#include <gmock/gmock.h>

#include <map>
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/document/mesh.h"
#include "support/imported.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

ProgramResult RunReadingFacetedAsMeshes(const std::vector<std::string>& arguments) {
  const ScopedVariable faceted("VRNDXSTEPFacetedAsTess", "1");
  return RunPelorin(arguments);
}

// A mesh taken as a closed surface: the volume that its triangles enclose, counted from the way
// each one turns, the half-edges that no triangle runs back along, and the faces whose one normal
// points against their triangles.
struct ClosedMeasures {
  double volume = 0;
  size_t open_edges = 0;
  size_t faces_turned_from_their_normal = 0;
};

ClosedMeasures MeasureClosed(const MeshTree& mesh) {
  ClosedMeasures measures;
  std::map<std::array<double, 3>, size_t> corners;  // welded where they meet exactly
  std::map<std::pair<size_t, size_t>, int> runs;
  const auto corner = [&](const VRNMathPoint& p) {
    return corners.try_emplace({p.x, p.y, p.z}, corners.size()).first->second;
  };
  for (const MeshBody& body : mesh.bodies) {
    for (const MeshFace& face : body.faces) {
      VRNMathVector turn;
      face.ForEachTriangle(
          [&](const VRNMathPoint& a, const VRNMathPoint& b, const VRNMathPoint& c) {
            measures.volume += Dot(a, Cross(b, c)) / 6;
            turn += Cross(b - a, c - a);
            const std::array<size_t, 3> at{corner(a), corner(b), corner(c)};
            for (size_t i = 0; i < 3; ++i) ++runs[{at[i], at[(i + 1) % 3]}];
          });
      if (face.normals.size() == 1 && Dot(face.normals[0], turn) <= 0) {
        ++measures.faces_turned_from_their_normal;
      }
    }
  }
  for (const auto& [run, count] : runs) {
    const auto back = runs.find({run.second, run.first});
    const int returned = back == runs.end() ? 0 : back->second;
    if (count > returned) measures.open_edges += count - returned;
  }
  return measures;
}

using Loop = std::vector<VRNMathPoint>;

// A planar face as a file would write it: its loops as they run seen from outside the solid, the
// first its outer bound, and how the file then states it.
struct FaceOfSolid {
  std::vector<Loop> loops;
  bool reversed_bound = false;  // the outer loop written the other way, with the flag .F.
  bool reversed_sense = false;  // the plane's normal pointing in, with the sense .F.
  bool oriented = false;        // written inside out, and used reversed by its shell
  bool holes_first = false;     // every bound a plain bound, the holes listed first
  bool closed_twice = false;    // the outer loop ending with its first point again
  bool plane_turned = false;    // the plane's normal pointing in, the sense still .T.
};

std::string PointsOf(StepBuilder& file, const Loop& loop) {
  std::string points;
  for (const VRNMathPoint& point : loop) points += ',' + file.Point(point);
  return points.substr(1);
}

// The face as its shell uses it; `written` receives the face surface itself.
std::string WriteFace(StepBuilder& file, FaceOfSolid face, bool inside_out,
                      std::string* written = nullptr) {
  const bool turned = inside_out != face.oriented;
  if (turned) {
    for (Loop& loop : face.loops) std::ranges::reverse(loop);
  }
  const Loop& outer = face.loops[0];
  VRNMathVector normal = Cross(outer[1] - outer[0], outer.back() - outer[0]);
  if (face.reversed_sense != face.plane_turned) normal = normal * -1;
  std::vector<std::string> bounds;
  for (size_t i = 0; i < face.loops.size(); ++i) {
    Loop loop = face.loops[i];
    const bool flagged = i == 0 && face.reversed_bound;
    if (flagged) std::ranges::reverse(loop);
    if (i == 0 && face.closed_twice) loop.push_back(loop.front());
    const std::string poly = file.Add("POLY_LOOP('',(" + PointsOf(file, loop) + "))");
    const char* kind = i == 0 && !face.holes_first ? "FACE_OUTER_BOUND" : "FACE_BOUND";
    bounds.push_back(file.Add(Concat(kind, "(''," + poly + (flagged ? ",.F.)" : ",.T.)"))));
  }
  if (face.holes_first) std::ranges::rotate(bounds, bounds.begin() + 1);
  std::string listed;
  for (const std::string& bound : bounds) listed += ',' + bound;
  const std::string plane =
      file.Add("PLANE(''," + file.Frame(outer[0], normal, outer[1] - outer[0]) + ')');
  const std::string surface = file.Add(Concat("FACE_SURFACE('',(", listed.substr(1), "),", plane,
                                              face.reversed_sense ? ",.F.)" : ",.T.)"));
  if (written) *written = surface;
  return face.oriented ? file.Add("ORIENTED_FACE('',*," + surface + ",.F.)") : surface;
}

// A faceted B-rep of these faces. With `reversed_shell`, each face is written inside out and the
// solid uses its shell reversed.
std::string WriteSolid(StepBuilder& file, const std::vector<FaceOfSolid>& faces,
                       bool reversed_shell) {
  std::string listed;
  for (const FaceOfSolid& face : faces) listed += ',' + WriteFace(file, face, reversed_shell);
  std::string shell = file.Add("CLOSED_SHELL('',(" + listed.substr(1) + "))");
  if (reversed_shell) shell = file.Add("ORIENTED_CLOSED_SHELL('',*," + shell + ",.F.)");
  return file.Add("FACETED_BREP(''," + shell + ')');
}

Loop Square(double z, double low, double high, bool upwards) {
  Loop loop{{low, low, z}, {high, low, z}, {high, high, z}, {low, high, z}};
  if (!upwards) std::ranges::reverse(loop);
  return loop;
}

// A cube of 20 mm from the origin, each loop turning about the outward normal. With a hole, a
// square shaft of 10 mm runs through it from bottom to top.
std::vector<FaceOfSolid> Cube(bool with_hole) {
  std::vector<FaceOfSolid> faces{
      {{Square(0, 0, 20, false)}},
      {{Square(20, 0, 20, true)}},
      {{{{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}}}},
      {{{{20, 20, 0}, {0, 20, 0}, {0, 20, 20}, {20, 20, 20}}}},
      {{{{0, 20, 0}, {0, 0, 0}, {0, 0, 20}, {0, 20, 20}}}},
      {{{{20, 0, 0}, {20, 20, 0}, {20, 20, 20}, {20, 0, 20}}}},
  };
  if (!with_hole) return faces;
  faces[0].loops.push_back(Square(0, 5, 15, true));
  faces[1].loops.push_back(Square(20, 5, 15, false));
  const std::vector<Loop> walls{
      {{5, 5, 0}, {5, 15, 0}, {5, 15, 20}, {5, 5, 20}},
      {{15, 5, 0}, {15, 5, 20}, {15, 15, 20}, {15, 15, 0}},
      {{5, 5, 0}, {5, 5, 20}, {15, 5, 20}, {15, 5, 0}},
      {{5, 15, 0}, {15, 15, 0}, {15, 15, 20}, {5, 15, 20}},
  };
  for (const Loop& wall : walls) faces.push_back({{wall}});
  return faces;
}

std::string PartOfSolid(const std::string& solid_name,
                        const std::function<std::string(StepBuilder&)>& solid) {
  StepBuilder file;
  const BuiltProduct part = file.Product(solid_name);
  file.AddItem(part, solid(file));
  file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
  return file.Text();
}

// The mesh that the faceted road makes of the file, through a native document.
MeshTree FacetedMesh(const Scratch& folder, const std::string& path, const std::string& name) {
  const std::string native = folder / (name + ".VRNProduct");
  const ProgramResult converted =
      RunReadingFacetedAsMeshes({"convert", path, native, "--prefer-tessellation", "true"});
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  const Imported imported(native);
  if (!imported.document) return {};
  const VRNDocument* shape = imported.Instance({0}).GetShapeDocument();
  return shape && shape->content.mesh ? *shape->content.mesh : MeshTree();
}

json TotalsOf(const ProgramResult& result) {
  EXPECT_THAT(result.exit_code, testing::AnyOf(0, 3)) << result.err;
  return json::parse(result.out)["totals"];
}

// Every orientation that a file states of a faceted face: its bound's flag, its sense, an
// oriented face and an oriented shell; and bounds in any order. Each solid read as a mesh is
// closed, turned outwards and of the volume that arithmetic and the exact road give.
TEST(FacetedMeshes, EachFaceFacesTheWayTheFileSays) {
  const Scratch folder;
  const auto top_face = [](auto change) {
    std::vector<FaceOfSolid> faces = Cube(false);
    change(faces[1]);
    return faces;
  };
  std::vector<FaceOfSolid> holes_first = Cube(true);
  for (FaceOfSolid& face : holes_first) face.holes_first = face.loops.size() > 1;
  const struct {
    std::string name;
    std::vector<FaceOfSolid> faces;
    bool reversed_shell;
    double volume;
    double area;
  } cases[] = {
      {"as_written", Cube(false), false, 8000, 2400},
      {"reversed_bound", top_face([](FaceOfSolid& f) { f.reversed_bound = true; }), false, 8000,
       2400},
      {"reversed_sense", top_face([](FaceOfSolid& f) { f.reversed_sense = true; }), false, 8000,
       2400},
      {"oriented_face", top_face([](FaceOfSolid& f) { f.oriented = true; }), false, 8000, 2400},
      {"oriented_shell", Cube(false), true, 8000, 2400},
      {"closed_twice", top_face([](FaceOfSolid& f) { f.closed_twice = true; }), false, 8000, 2400},
      // The plane and the bound disagree; the neighbours side with the bound, as on the exact road.
      {"plane_turned", top_face([](FaceOfSolid& f) { f.plane_turned = true; }), false, 8000, 2400},
      {"plane_turned_in_reversed_shell", top_face([](FaceOfSolid& f) { f.plane_turned = true; }),
       true, 8000, 2400},
      // 20^3 less the shaft of 10 by 10 by 20; the shaft's four walls in place of its two ends.
      {"holes_first", holes_first, false, 8000 - 2000, 2400 - 2 * 100 + 4 * 200},
  };
  for (const auto& [name, faces, reversed_shell, volume, area] : cases) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name + ".stp", PartOfSolid(name, [&](StepBuilder& file) {
                                            return WriteSolid(file, faces, reversed_shell);
                                          }));
    const ProgramResult exact = RunPelorin({"open", path, "--json", "--validate"});
    EXPECT_NEAR(TotalsOf(exact)["volume"].get<double>(), volume, 1e-6);

    const ProgramResult opened = RunReadingFacetedAsMeshes(
        {"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_THAT(opened.err, Not(HasSubstr("left out")));
    // Both roads say so of the same loop.
    const auto closed_twice = [](const std::string& said) {
      const size_t at = said.find("A polygon ends with its first point again");
      return at == std::string::npos ? std::string() : said.substr(at, said.find('\n', at) - at);
    };
    EXPECT_EQ(closed_twice(opened.err), closed_twice(exact.err));
    EXPECT_EQ(closed_twice(opened.err).empty(), name != "closed_twice");
    EXPECT_NEAR(TotalsOf(opened)["area"].get<double>(), area, 1e-6);

    const ClosedMeasures mesh = MeasureClosed(FacetedMesh(folder, path, name));
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_EQ(mesh.faces_turned_from_their_normal, 0);
    EXPECT_NEAR(mesh.volume, volume, 1e-3);

    // Written as a tessellated solid, and read back without the request, it is the same.
    const std::string written = folder / (name + "_mesh.stp");
    ASSERT_EQ(RunReadingFacetedAsMeshes(
                  {"convert", path, written, "--prefer-tessellation", "true", "--validate"})
                  .exit_code,
              0);
    if (HasTestData()) {
      EXPECT_EQ(Part21Findings(written, "ap242e1"), "");
    }
    const Imported back(written);
    ASSERT_TRUE(back.document);
    const VRNDocument* shape = back.Instance({0}).GetShapeDocument();
    ASSERT_TRUE(shape && shape->content.mesh);
    const ClosedMeasures read_back = MeasureClosed(*shape->content.mesh);
    EXPECT_EQ(read_back.open_edges, 0);
    EXPECT_EQ(read_back.faces_turned_from_their_normal, 0);
    EXPECT_NEAR(read_back.volume, volume, 1e-3);
  }
}

// A tessellated cube of 10 mm from the origin, its triangles turned outwards.
std::string TessellatedCube(StepBuilder& file) {
  std::string points;
  for (int i = 0; i < 8; ++i)
    points += Concat(",(", 10 * (i & 1), ".,", 10 * (i >> 1 & 1), ".,", 10 * (i >> 2), ".)");
  const std::string coordinates = file.Add("COORDINATES_LIST('',8,(" + points.substr(1) + "))");
  // The corners of each side, 1-based, turning about its outward normal.
  constexpr std::array<std::array<int, 4>, 6> kSides{
      {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}}};
  std::string triangles;
  for (const auto& [a, b, c, d] : kSides) {
    triangles += Concat(",(", a, ',', b, ',', c, "),(", a, ',', c, ',', d, ')');
  }
  const std::string face = file.Add(
      Concat("TRIANGULATED_FACE('',", coordinates, ",8,(),$,(),(", triangles.substr(1), "))"));
  return file.Add("TESSELLATED_SOLID('',(" + face + "),$)");
}

// The file's own meshes are read as they are without the request, and a faceted B-rep beside them
// becomes one more mesh. What the file states of the exact geometry is not compared with meshes
// that are not all exact.
TEST(FacetedMeshes, TheFilesOwnMeshesAreReadBesideFacetedOnes) {
  const Scratch folder;
  StepBuilder file;
  const BuiltProduct part = file.Product("both");
  file.AddItem(part, WriteSolid(file, Cube(false), false));
  file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
  const std::string mesh = file.Add(Concat("TESSELLATED_SHAPE_REPRESENTATION('',(",
                                           TessellatedCube(file), "),", part.context, ')'));
  file.Add(
      Concat("SHAPE_REPRESENTATION_RELATIONSHIP('',''," + part.representation, ',', mesh, ')'));
  file.State(part.shape, "geometric validation property", file.Measure("VOLUME", 8000));
  const std::string path = folder.Write("both.stp", file.Text());
  const ProgramResult read = RunReadingFacetedAsMeshes(
      {"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(TotalsOf(read)["triangles"], 24);
  EXPECT_EQ(json::parse(read.out)["validation"], "none");
  EXPECT_THAT(read.err, HasSubstr("both.stp states geometric validation properties of both, which "
                                  "were not checked"));
  const ClosedMeasures meshes = MeasureClosed(FacetedMesh(folder, path, "both"));
  EXPECT_EQ(meshes.open_edges, 0);
  EXPECT_NEAR(meshes.volume, 8000 + 1000, 1e-3);
}

// A closed shell that lacks a face does not close by its edges, however its shell is used; both
// roads say so of the same shell and leave the measures incomplete.
TEST(FacetedMeshes, AShellThatDoesNotCloseIsSaidSo) {
  const Scratch folder;
  std::vector<FaceOfSolid> lacking = Cube(false);
  lacking.pop_back();
  const struct {
    std::string name;
    std::vector<FaceOfSolid> faces;
    bool reversed_shell;
  } cases[] = {
      {"lacking_a_face", lacking, false},
      {"lacking_a_face_in_reversed_shell", lacking, true},
  };
  for (const auto& [name, faces, reversed_shell] : cases) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name + ".stp", PartOfSolid(name, [&](StepBuilder& file) {
                                            return WriteSolid(file, faces, reversed_shell);
                                          }));
    const std::vector<std::string> open{
        "open", path, "--json", "--validate", "--prefer-tessellation", "true"};
    const ProgramResult exact = RunPelorin(open);
    const ProgramResult meshed = RunReadingFacetedAsMeshes(open);
    const auto said = [](const std::string& err) {
      const size_t at = err.find("The measures are incomplete.");
      return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
    };
    EXPECT_EQ(exact.exit_code, 3) << exact.err;
    EXPECT_EQ(meshed.exit_code, 3) << meshed.err;
    EXPECT_THAT(said(meshed.err), testing::MatchesRegex("The measures are incomplete\\. Shell "
                                                        "#[0-9]+ does not close\\."));
    EXPECT_EQ(said(meshed.err), said(exact.err));
    EXPECT_EQ(TotalsOf(meshed)["triangles"], 10);
  }
  // Without measures, nothing is said.
  const std::string path = folder / "lacking_a_face.stp";
  const ProgramResult unmeasured =
      RunReadingFacetedAsMeshes({"open", path, "--json", "--prefer-tessellation", "true"});
  EXPECT_EQ(unmeasured.exit_code, 0) << unmeasured.err;
}

// An oriented face shows the colour of the face that it uses: the top of a red cube is blue.
TEST(FacetedMeshes, AnOrientedFaceShowsTheColourOfItsFace) {
  const Scratch folder;
  StepBuilder file;
  const BuiltProduct part = file.Product("coloured");
  std::vector<FaceOfSolid> faces = Cube(false);
  faces[1].oriented = true;
  std::string listed;
  std::string top;
  for (size_t i = 0; i < faces.size(); ++i) {
    listed += ',' + WriteFace(file, faces[i], false, i == 1 ? &top : nullptr);
  }
  const std::string solid =
      file.Add("FACETED_BREP(''," + file.Add("CLOSED_SHELL('',(" + listed.substr(1) + "))") + ')');
  file.AddItem(part, solid);
  file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
  const auto styled = [&](const std::string& item, const char* rgb) {
    const std::string colour = file.Add(Concat("COLOUR_RGB('',", rgb, ')'));
    const std::string fill = file.Add("FILL_AREA_STYLE('',(" +
                                      file.Add("FILL_AREA_STYLE_COLOUR(''," + colour + ')') + "))");
    const std::string side = file.Add("SURFACE_SIDE_STYLE('',(" +
                                      file.Add("SURFACE_STYLE_FILL_AREA(" + fill + ')') + "))");
    const std::string usage = file.Add("SURFACE_STYLE_USAGE(.BOTH.," + side + ')');
    return file.Add("STYLED_ITEM('',(" +
                    file.Add("PRESENTATION_STYLE_ASSIGNMENT((" + usage + "))") + ")," + item + ')');
  };
  const std::string red = styled(solid, "1.,0.,0.");
  const std::string blue = styled(top, "0.,0.,1.");
  file.Add(Concat("MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(", red, ',', blue,
                  "),", part.context, ')'));
  const MeshTree mesh = FacetedMesh(folder, folder.Write("coloured.stp", file.Text()), "coloured");
  ASSERT_EQ(mesh.bodies.size(), 1);
  ASSERT_EQ(mesh.bodies[0].faces.size(), 6);
  ASSERT_TRUE(mesh.bodies[0].style.surface);
  for (size_t i = 0; i < 6; ++i) {
    const MeshFace& face = mesh.bodies[0].faces[i];
    const Colour shown = face.style ? face.style->colour : mesh.bodies[0].style.surface->colour;
    EXPECT_EQ(shown, i == 1 ? (Colour{0, 0, 1}) : (Colour{1, 0, 0})) << i;
  }
}

// The corpus's mesh, a cube of one inch, reads as without the request: whole, closed and passing
// what the file states of it.
TEST(FacetedMeshes, TheCorpusMeshIsReadAsWithoutTheRequest) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string corpus = Corpus("tessellated_cube_inch_ap242.stp");
  const ProgramResult without = RunPelorin({"open", corpus, "--json", "--validate"});
  const ProgramResult with = RunReadingFacetedAsMeshes({"open", corpus, "--json", "--validate"});
  EXPECT_EQ(with.exit_code, 0) << with.err;
  EXPECT_EQ(with.out, without.out);
  EXPECT_THAT(with.out, HasSubstr(R"("validation":"passed")"));
  EXPECT_EQ(TotalsOf(with)["triangles"], 12);
  const ClosedMeasures mesh = MeasureClosed(FacetedMesh(folder, corpus, "corpus"));
  EXPECT_EQ(mesh.open_edges, 0);
  EXPECT_EQ(mesh.faces_turned_from_their_normal, 0);
  EXPECT_NEAR(mesh.volume, 25.4 * 25.4 * 25.4, 1e-2);
}

// A faceted part's stated volume, area and centroid are compared with its mesh, as with its exact
// solid: a 10 mm cube that states 1500 mm3 and 900 mm2 fails, and one that states its own passes.
TEST(FacetedMeshes, APartsStatedMeasuresAreChecked) {
  const Scratch folder;
  const struct {
    std::string name;
    double volume;
    double area;
    int exit_code;
    std::string validation;
  } cases[] = {
      {"false", 1500, 900, 3, "failed"},
      {"true", 1000, 600, 0, "passed"},
  };
  for (const auto& [name, volume, area, exit_code, validation] : cases) {
    SCOPED_TRACE(name);
    StepBuilder file;
    const BuiltProduct part = file.Part("cube");
    file.State(part.shape, "geometric validation property", file.Measure("VOLUME", volume));
    file.State(part.shape, "geometric validation property", file.Measure("AREA", area));
    file.State(part.shape, "geometric validation property", file.Point({5, 5, 5}, "centre point"));
    const std::string path = folder.Write(name + ".stp", file.Text());
    for (const bool faceted : {false, true}) {
      SCOPED_TRACE(faceted ? "as a mesh" : "exact");
      const std::vector<std::string> open{
          "open", path, "--json", "--validate", "--prefer-tessellation", "true"};
      const ProgramResult opened = faceted ? RunReadingFacetedAsMeshes(open) : RunPelorin(open);
      EXPECT_EQ(opened.exit_code, exit_code) << opened.err;
      EXPECT_THAT(opened.out, HasSubstr(R"("validation":")" + validation + '"'));
      const std::vector<std::string> convert{"convert",
                                             path,
                                             folder / (name + "_converted.stp"),
                                             "--validate",
                                             "--prefer-tessellation",
                                             "true"};
      const ProgramResult converted =
          faceted ? RunReadingFacetedAsMeshes(convert) : RunPelorin(convert);
      EXPECT_EQ(converted.exit_code, exit_code) << converted.err;
      if (exit_code != 0) {
        EXPECT_THAT(converted.err, HasSubstr("does not match the validation properties (GVP)"));
      }
    }
  }
}

// In an assembly, each faceted part read as a mesh counts with its measures, as its exact solid
// does: two cubes of 10 mm stating 1000 mm3 each, under a root that states 2000 mm3, or 3000.
TEST(FacetedMeshes, AnAssemblysStatedMeasuresAreCheckedWithItsMeshes) {
  const Scratch folder;
  for (const double stated : {2000., 3000.}) {
    SCOPED_TRACE(stated);
    StepBuilder file;
    const BuiltProduct top = file.Product("top");
    const BuiltProduct cube = file.Part("cube");
    file.State(cube.shape, "geometric validation property", file.Measure("VOLUME", 1000));
    file.State(top.shape, "geometric validation property", file.Measure("VOLUME", stated));
    for (const double x : {0., 50.}) file.Place(top, cube, {.in_parent = file.Frame({x, 0, 0})});
    const std::string path = folder.Write("assembly.stp", file.Text());
    const std::vector<std::string> open{
        "open", path, "--json", "--validate", "--prefer-tessellation", "true"};
    const ProgramResult exact = RunPelorin(open);
    const ProgramResult meshed = RunReadingFacetedAsMeshes(open);
    EXPECT_EQ(exact.exit_code, stated == 2000 ? 0 : 3) << exact.err;
    EXPECT_EQ(meshed.exit_code, exact.exit_code) << meshed.err;
    EXPECT_EQ(json::parse(meshed.out)["validation"], json::parse(exact.out)["validation"]);
    EXPECT_EQ(TotalsOf(meshed)["triangles"], 24);
  }
}

// Two parts whose shapes share one context, each placed once, and a part whose validation
// properties are stated on a faceted copy of its shape: each part reads the meshes that its product
// names and no other's, on the faceted road and on that of the file's own meshes alike, so that
// what each faceted part states of itself holds.
TEST(FacetedMeshes, EachPartReadsOnlyTheMeshesThatItsProductNames) {
  const Scratch folder;
  const auto meshed_part = [](StepBuilder& file, const std::string& id) {
    BuiltProduct part = file.Product(id);
    file.AddItem(part, TessellatedCube(file));
    file.Edit(part.representation, "SHAPE_", "TESSELLATED_SHAPE_");
    return part;
  };
  const auto faceted_part = [](StepBuilder& file, const std::string& id) { return file.Part(id); };
  const auto in_one_context = [](auto make_part) {
    return [make_part](StepBuilder& file) {
      const BuiltProduct top = file.Product("top");
      const BuiltProduct a = make_part(file, "a");
      const BuiltProduct b = make_part(file, "b");
      file.Edit(b.representation, ',' + b.context + ')', ',' + a.context + ')');
      for (const BuiltProduct* part : {&a, &b}) {
        file.State(part->shape, "geometric validation property", file.Measure("VOLUME", 1000));
        file.State(part->shape, "geometric validation property", file.Measure("AREA", 600));
      }
      file.Place(top, a);
      file.Place(top, b, {.in_parent = file.Frame({50, 0, 0})});
    };
  };
  const auto validation_shape = [](StepBuilder& file) {
    const BuiltProduct part = file.Product("cube");
    const std::string cube = file.Cube();
    file.AddItem(part, cube);
    file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
    const std::string copy =
        file.Add(Concat("FACETED_BREP_SHAPE_REPRESENTATION('',(", cube, "),", part.context, ')'));
    const std::string property =
        file.Add("PROPERTY_DEFINITION('','Shape for Validation Properties'," + part.shape + ')');
    file.Add(Concat("PROPERTY_DEFINITION_REPRESENTATION(", property, ',', copy, ')'));
    file.State(part.shape, "geometric validation property", file.Measure("VOLUME", 1000));
    file.State(part.shape, "geometric validation property", file.Measure("AREA", 600));
  };
  const struct {
    std::string name;
    std::function<void(StepBuilder&)> build;
    bool meshes_of_the_file;
    int triangles;
    double area;
  } cases[] = {
      {"faceted_parts_of_one_context", in_one_context(faceted_part), false, 24, 1200},
      {"meshed_parts_of_one_context", in_one_context(meshed_part), true, 24, 1200},
      {"shape_for_validation_properties", validation_shape, false, 12, 600},
  };
  for (const auto& [name, build, meshes_of_the_file, triangles, area] : cases) {
    SCOPED_TRACE(name);
    StepBuilder file;
    build(file);
    const std::string path = folder.Write(name + ".stp", file.Text());
    const std::vector<std::string> open{
        "open", path, "--json", "--validate", "--prefer-tessellation", "true"};
    std::vector<ProgramResult> results{RunReadingFacetedAsMeshes(open)};
    if (meshes_of_the_file) results.push_back(RunPelorin(open));
    for (const ProgramResult& read : results) {
      EXPECT_EQ(read.exit_code, 0) << read.err;
      EXPECT_EQ(TotalsOf(read)["triangles"], triangles);
      EXPECT_NEAR(TotalsOf(read)["area"].get<double>(), area, 1e-6);
      EXPECT_EQ(json::parse(read.out)["validation"], meshes_of_the_file ? "none" : "passed");
    }
  }
}

// A faceted B-rep shape that maps another's items holds a copy of them where each mapped item
// puts them: moved, or mirrored by a transformation operator, and then still turned outwards, so
// that the volume that the file states of the two copies holds.
TEST(FacetedMeshes, AMappedItemPlacesItsCopy) {
  const Scratch folder;
  const struct {
    std::string name;
    std::string target;  // of the copy of a 10 mm cube at the origin
    std::array<double, 3> centroid;
  } cases[] = {
      {"moved", "AXIS2_PLACEMENT_3D('',#p,$,$)", {55, 5, 5}},
      // y to -y about the plane y = -20: the copy spans y from -50 to -40.
      {"mirrored", "CARTESIAN_TRANSFORMATION_OPERATOR_3D('','',$,#x,#m,#o,$,#z)", {5, -20, 5}},
  };
  for (const auto& [name, target, centroid] : cases) {
    SCOPED_TRACE(name);
    StepBuilder file;
    const BuiltProduct part = file.Product("mapped");
    const std::string cube = file.Cube();
    file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
    const std::string inner = file.Add(Concat("FACETED_BREP_SHAPE_REPRESENTATION('inner',(",
                                              file.Frame(), ',', cube, "),", part.context, ')'));
    const std::string map = file.Add(Concat("REPRESENTATION_MAP(", file.Frame(), ',', inner, ')'));
    std::string written = target;
    const auto put = [&](const std::string& name_of, const std::string& label) {
      written.replace(written.find(name_of), name_of.size(), label);
    };
    if (name == "moved") {
      put("#p", file.Point({100, 0, 0}));
    } else {
      put("#x", file.Add("DIRECTION('',(1.,0.,0.))"));
      put("#m", file.Add("DIRECTION('',(0.,-1.,0.))"));
      put("#o", file.Point({0, -40, 0}));
      put("#z", file.Add("DIRECTION('',(0.,0.,1.))"));
    }
    file.AddItem(part, cube);
    file.AddItem(part, file.Add(Concat("MAPPED_ITEM('',", map, ',', file.Add(written), ')')));
    file.State(part.shape, "geometric validation property", file.Measure("VOLUME", 2000));
    const std::string path = folder.Write(name + ".stp", file.Text());
    const ProgramResult read = RunReadingFacetedAsMeshes(
        {"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    const json totals = TotalsOf(read);
    EXPECT_EQ(totals["triangles"], 24);
    EXPECT_NEAR(totals["area"].get<double>(), 1200, 1e-6);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(totals["centroid"][i].get<double>(), centroid[i], 1e-6) << i;
    }
    EXPECT_EQ(json::parse(read.out)["validation"], "passed");
  }
}

// Without faceted parts in them, the corpus files read alike with and without the request.
TEST(FacetedMeshes, TheCorpusReadsAlikeWithAndWithoutTheRequest) {
  REQUIRE_TEST_DATA();
  const json expected = json::parse(ReadWholeFile(Corpus("expected.json")));
  size_t files = 0;
  for (const auto& [name, totals] : expected.items()) {
    SCOPED_TRACE(name);
    const std::vector<std::string> open{"open", Corpus(name), "--json", "--validate"};
    const ProgramResult without = RunPelorin(open);
    const ProgramResult with = RunReadingFacetedAsMeshes(open);
    EXPECT_EQ(with.exit_code, without.exit_code) << with.err;
    EXPECT_EQ(with.out, without.out);
    const json read = TotalsOf(with);
    for (const char* count : {"solids", "faces", "triangles", "annotations", "saved_views"}) {
      if (totals.contains(count)) {
        EXPECT_EQ(read[count], totals[count]) << count;
      }
    }
    for (const char* amount : {"volume", "area"}) {
      if (totals.contains(amount)) {
        EXPECT_NEAR(read[amount].get<double>() / totals[amount].get<double>(), 1, 1e-3) << amount;
      }
    }
    ++files;
  }
  EXPECT_EQ(files, 21);
}

}  // namespace
}  // namespace pelorin

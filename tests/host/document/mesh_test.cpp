#include "host/document/mesh.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "host/base/files.h"
#include "host/document/document.h"
#include "host/document/exact_mesh.h"
#include "host/document/exact_part.h"
#include "host/document/native/file_format.h"
#include "host/document/totals.h"
#include "support/meshes.h"
#include "support/sketch.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

VRNMathTransformation At(double x) { return {{}, {x, 0, 0}}; }

// Point types that name no marker of their own are drawn as an X.
TEST(Meshes, PointTypesGiveTheirMarkers) {
  const std::vector<std::pair<std::uint32_t, PointMarker>> cases = {
      {1, PointMarker::kX},         {2, PointMarker::kPlus},   {3, PointMarker::kCircle},
      {4, PointMarker::kCircle},    {5, PointMarker::kDot},    {8, PointMarker::kDot},
      {9, PointMarker::kDot},       {6, PointMarker::kSquare}, {7, PointMarker::kAsterisk},
      {10, PointMarker::kTriangle}, {0, PointMarker::kX},      {65535, PointMarker::kX}};
  for (const auto& [type, marker] : cases) EXPECT_EQ(PointMarkerOf(type), marker) << type;
}

TEST(Meshes, AreMeasuredAtEveryPlaceWhereTheyAreShown) {
  const auto tree = Shown(UnitCube(), {At(0), At(10)});
  const MeshMeasures& measures = tree->Measured();
  EXPECT_EQ(measures.facets, 24);
  EXPECT_DOUBLE_EQ(measures.area, 12);
  EXPECT_NEAR(Distance(measures.centroid, {5.5, 0.5, 0.5}), 0, 1e-12);
  EXPECT_EQ(measures.box.max, (VRNMathPoint{11, 1, 1}));

  const VRNDocument_var document = VRNDocumentServices::New(kGraphicType);
  document->content.mesh = tree;
  EXPECT_EQ(CountContent(*document).triangles, 24);
  EXPECT_DOUBLE_EQ(MeasureContent(*document).area, 12);
}

// A shared node turned and moved by its uses is measured as if every path to it were walked.
TEST(Meshes, ThatShareNodesAreMeasuredAsTheirExpandedTree) {
  const double turn = std::numbers::pi / 6;
  const std::vector<VRNMathTransformation> uses = {
      At(20),
      {VRNMath3x3Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {0, 30, 0}},
      {VRNMath3x3Matrix({std::cos(turn), std::sin(turn), 0}, {-std::sin(turn), std::cos(turn), 0},
                        {0, 0, 1}),
       {5, 0, 7}}};
  constexpr int kLevels = 7;
  const auto tree = Nested(UnitCube(), kLevels, uses);

  // Every path, walked.
  std::vector<VRNMathTransformation> paths = {VRNMathTransformation()};
  for (int level = 0; level < kLevels; ++level) {
    std::vector<VRNMathTransformation> longer;
    for (const VRNMathTransformation& path : paths) {
      for (const VRNMathTransformation& use : uses) longer.push_back(path * use);
    }
    paths = std::move(longer);
  }
  VRNMathBox box;
  VRNMathVector centres;
  for (const VRNMathTransformation& path : paths) {
    for (const int corner : {0, 1, 2, 3, 4, 5, 6, 7}) {
      box.Add(path *
              VRNMathPoint{double(corner & 1), double(corner >> 1 & 1), double(corner >> 2)});
    }
    centres += path * VRNMathPoint{0.5, 0.5, 0.5};
  }

  const MeshMeasures& measures = tree->Measured();
  EXPECT_EQ(measures.facets, 12 * paths.size());
  EXPECT_NEAR(measures.area, 6.0 * paths.size(), 1e-9);
  EXPECT_NEAR(Distance(measures.centroid, centres / double(paths.size())), 0, 1e-9);
  EXPECT_NEAR(Distance(measures.box.min, box.min), 0, 1e-9);
  EXPECT_NEAR(Distance(measures.box.max, box.max), 0, 1e-9);
}

// Forty levels place the cube 2^40 times; the tree and its file stay small.
TEST(Meshes, ThatShareNodesFortyDeepCountEveryPlacedTriangleFromASmallFile) {
  const Scratch folder;
  {
    const VRNDocument_var document = VRNDocumentServices::New(kGraphicType);
    document->content.mesh = Nested(UnitCube(), 40, {At(0), At(20)});
    VRNDocumentServices::SaveAs(*document, folder / "nested.wvr");
  }
  EXPECT_LT(InputFile(folder / "nested.wvr").Size(), 20'000);

  const VRNDocument_var loaded = VRNDocumentServices::OpenDocument(folder / "nested.wvr");
  EXPECT_EQ(loaded->content.mesh->nodes.size(), 3 * 40 + 1);
  EXPECT_EQ(CountContent(*loaded).triangles, std::uint64_t{12} << 40);
  const MassProperties mass = MeasureContent(*loaded);
  EXPECT_EQ(mass.area, std::ldexp(6.0, 40));
  // Each level moves half of its uses by 20 in x.
  EXPECT_NEAR(Distance(mass.centroid, {40 * 10 + 0.5, 0.5, 0.5}), 0, 1e-6);
}

// Placements that cannot be measured: two uses turned about different axes at each of 24 levels
// give 2^24 distinct turns, and at each of 12 levels 4096 turns of a body of 10^6 triangles;
// scalings by 10^200 at each of two levels go beyond any number. Hidden nodes count as well: the
// part's totals measure them.
TEST(Meshes, WhosePlacementsCannotBeMeasuredAreRefusedOnLoading) {
  const double c = std::cos(1);
  const double s = std::sin(1);
  const VRNMathTransformation about_z(VRNMath3x3Matrix({c, s, 0}, {-s, c, 0}, {0, 0, 1}), {});
  const VRNMathTransformation about_x(VRNMath3x3Matrix({1, 0, 0}, {0, c, s}, {0, -s, c}), {});
  const VRNMathTransformation huge(VRNMath3x3Matrix({1e200, 0, 0}, {0, 1e200, 0}, {0, 0, 1e200}),
                                   {});
  MeshBody big = UnitCube();
  big.faces[0].triangles.assign(1'000'000, big.faces[0].triangles[0]);
  const struct {
    MeshBody body;
    int levels;
    std::vector<VRNMathTransformation> uses;
    std::string_view reason;
    bool hidden = false;  // the root node
  } cases[] = {
      {UnitCube(), 24, {about_z, about_x}, "its mesh places its nodes in too many different turns"},
      {big, 12, {about_z, about_x}, "its mesh places its nodes in too many different turns"},
      {UnitCube(), 2, {huge}, "its mesh's placements, composed, go beyond any number"},
      {UnitCube(),
       24,
       {about_z, about_x},
       "its mesh places its nodes in too many different turns",
       true}};
  for (const auto& [body, levels, uses, reason, hidden] : cases) {
    const Scratch folder;
    StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
    const auto tree = Nested(body, levels, uses);
    tree->nodes[0].shown = !hidden;
    stored.content.mesh = tree;
    folder.Write("placed.wvr", EncodeNativeFile(stored));
    EXPECT_THAT([&] { VRNDocumentServices::OpenDocument(folder / "placed.wvr"); },
                ThrowsMessage<VRNError>(HasSubstr(Concat("placed.wvr: ", reason))));
  }
}

// A node that lists one child many times, at the bottom of levels whose turns multiply, is
// measured once for each turn that reaches it, not once for each time it is listed: with 2^14
// turns and 16,000 uses, walking every listed use would take minutes. Its totals stay exact.
TEST(Meshes, ThatListOneChildManyTimesAreMeasuredOnceForAllItsUses) {
  const double c = std::cos(1);
  const double s = std::sin(1);
  const VRNMathTransformation about_z(VRNMath3x3Matrix({c, s, 0}, {-s, c, 0}, {0, 0, 1}), {});
  const VRNMathTransformation about_x(VRNMath3x3Matrix({1, 0, 0}, {0, c, s}, {0, -s, c}), {});
  constexpr int kLevels = 14;
  constexpr std::uint64_t kUses = 16'000;
  const auto tree = Nested(UnitCube(), kLevels, {about_z, about_x});
  // The last node lists a cube node, and then another, at a shift of its own, in turn.
  const auto first = static_cast<std::uint32_t>(tree->nodes.size());
  MeshNode& bottom = tree->nodes.back();
  bottom.body.reset();
  for (std::uint64_t use = 0; use < kUses; ++use) bottom.children.push_back(first + use % 2);
  tree->nodes.push_back({.body = 0});
  tree->nodes.push_back({.placement = At(10), .body = 0});

  const Scratch folder;
  StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
  stored.content.mesh = tree;
  folder.Write("repeated.wvr", EncodeNativeFile(stored));
  const VRNDocument_var loaded = VRNDocumentServices::OpenDocument(folder / "repeated.wvr");
  const std::uint64_t cubes = (std::uint64_t{1} << kLevels) * kUses;
  EXPECT_EQ(CountContent(*loaded).triangles, 12 * cubes);
  EXPECT_DOUBLE_EQ(MeasureContent(*loaded).area, 6.0 * static_cast<double>(cubes));
}

// An assembly that turns one part in many ways, each use its own, is measured every way: the
// turns of a real file grow with the file, not with its depth.
TEST(Meshes, ThatTurnOneBodyInManyWaysAreMeasuredEveryWay) {
  MeshBody body = UnitCube();
  for (MeshFace& face : body.faces) face.triangles.resize(1'000, face.triangles[0]);
  const double area = MeshTree::Measure(body, {}).area;
  std::vector<VRNMathTransformation> uses;
  for (int use = 0; use < 500; ++use) {
    const double c = std::cos(0.01 * use);
    const double s = std::sin(0.01 * use);
    uses.push_back({VRNMath3x3Matrix({c, s, 0}, {-s, c, 0}, {0, 0, 1}), {}});
  }
  const auto tree = Shown(body, uses);
  const MeshMeasures& measures = tree->Measured();
  EXPECT_EQ(measures.facets, 500 * MeshTree::Measure(body, {}).facets);
  EXPECT_NEAR(measures.area, 500 * area, 1e-6 * area);
}

// The kernel's mesh of 40 levels of maps that each place the next twice: a node for each map.
TEST(Meshes, OfMapsThatEachUseTheNextTwiceHoldEachMapOnce) {
  ExactPart part;
  geometry::Sketch sketch;
  sketch.AddRoot(geometry::Solid{{sketch.AddBox({0, 0, 0}, {1, 2, 3})}});
  constexpr int kLevels = 40;
  for (int level = 0; level < kLevels; ++level) {
    const geometry::MapId map = sketch.AddMap(sketch.shape.roots);
    sketch.shape.roots = {sketch.AddBody(geometry::MappedItem{map}),
                          sketch.AddBody(geometry::MappedItem{map, geometry::AtHeight(3)})};
  }
  part.shape = std::move(sketch.shape);
  const MeshTree mesh = MeshOfExactPart(part, HiddenBodies::kHidden);
  EXPECT_LT(mesh.nodes.size(), 3 * kLevels);
  const MeshMeasures& measures = mesh.Measured();
  EXPECT_EQ(measures.facets, std::uint64_t{12} << kLevels);
  EXPECT_NEAR(std::ldexp(measures.area, -kLevels), 22, 1e-9);
  EXPECT_NEAR(measures.centroid.z, 1.5 + 1.5 * kLevels, 1e-6);
}

TEST(Meshes, StripsAndFansCountOneTriangleForEachPointAfterTheSecond) {
  MeshFace face{.points = std::vector<VRNMathPoint>(6)};
  face.strips = {{0, 1, 2, 3, 4}};
  face.fans = {{0, 1, 2, 3}, {0, 1}};
  EXPECT_EQ(face.TriangleCount(), 5);
}

// A solid encloses its volume however its faces list their triangles, and wherever it is shown:
// every triangle of a strip turns as its first one does, and a mirror keeps the volume.
TEST(Meshes, ASolidEnclosesItsVolumeInTrianglesStripsAndFansAndInAMirror) {
  enum class Listed : std::uint8_t { kTriangles, kStrips, kFans };
  for (const Listed listed : {Listed::kTriangles, Listed::kStrips, Listed::kFans}) {
    SCOPED_TRACE(static_cast<int>(listed));
    MeshBody cube = UnitCube();
    for (MeshFace& face : cube.faces) {
      // The corners of each face run anticlockwise from outside.
      if (listed == Listed::kStrips) face.strips.push_back({0, 1, 3, 2});
      if (listed == Listed::kFans) face.fans.push_back({0, 1, 2, 3});
      if (listed != Listed::kTriangles) face.triangles.clear();
    }
    const VRNMathTransformation mirrored(VRNMath3x3Matrix({-1, 0, 0, 0, 1, 0, 0, 0, 1}),
                                         {10, 0, 0});
    const auto shown = Shown(std::move(cube), {At(0), mirrored});
    const MeshMeasures& measures = shown->Measured();
    EXPECT_NEAR(measures.volume, 2, 1e-12);
    EXPECT_NEAR(Distance(measures.volume_centroid, {5, 0.5, 0.5}), 0, 1e-12);
  }
}

TEST(Meshes, KeepTheirTreeSharedBodiesAndLooksInAWvrFile) {
  const Scratch folder;
  MeshBody cube = UnitCube(true);
  cube.style.surface = SurfaceStyle{{1, 0, 0}, 0.25};
  cube.faces[1].style = SurfaceStyle{{0, 0, 1}};
  const VRNDocument_var document = VRNDocumentServices::New(kGraphicType);
  document->content.mesh = Shown(cube, {At(0), At(10)});
  VRNDocumentServices::SaveAs(*document, folder / "cube.wvr");

  const VRNDocument_var loaded = VRNDocumentServices::OpenDocument(folder / "cube.wvr");
  ASSERT_TRUE(loaded->content.mesh);
  const MeshTree& tree = *loaded->content.mesh;
  ASSERT_EQ(tree.bodies.size(), 1);
  EXPECT_EQ(tree.nodes.size(), 3);
  EXPECT_EQ(tree.bodies[0].edges.size(), 12);
  EXPECT_EQ(tree.bodies[0].style, cube.style);
  EXPECT_EQ(tree.bodies[0].faces[1].style, cube.faces[1].style);
  EXPECT_EQ(tree.Measured().facets, 24);
}

TEST(Meshes, ThatAreMalformedAreRefusedOnLoading) {
  const auto faulty = [](auto spoil) {
    auto tree = Shown(UnitCube(true), {At(0)});
    spoil(*tree);
    return tree->FindFault().value_or("");
  };
  EXPECT_THAT(faulty([](MeshTree& t) { t.nodes[1].children = {0}; }), HasSubstr("malformed"));
  EXPECT_THAT(faulty([](MeshTree& t) { t.nodes[1].body = 7; }), HasSubstr("body"));
  EXPECT_THAT(faulty([](MeshTree& t) { t.bodies[0].faces[0].triangles[0][2] = 4; }),
              HasSubstr("point"));
  EXPECT_THAT(faulty([](MeshTree& t) { t.bodies[0].edges[0].sides[1].face = 6; }),
              HasSubstr("edge"));

  const Scratch folder;
  StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
  auto tree = Shown(UnitCube(), {At(0)});
  tree->nodes[0].children = {0};
  stored.content.mesh = tree;
  folder.Write("bad.wvr", EncodeNativeFile(stored));
  EXPECT_THAT([&] { VRNDocumentServices::OpenDocument(folder / "bad.wvr"); },
              ThrowsMessage<VRNError>(HasSubstr("malformed tree")));
}

}  // namespace
}  // namespace pelorin

#include "host/document/mesh.h"

#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/document/document.h"
#include "host/document/native/file_format.h"
#include "host/document/totals.h"
#include "support/meshes.h"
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

TEST(Meshes, StripsAndFansCountOneTriangleForEachPointAfterTheSecond) {
  MeshFace face{.points = std::vector<VRNMathPoint>(6)};
  face.strips = {{0, 1, 2, 3, 4}};
  face.fans = {{0, 1, 2, 3}, {0, 1}};
  EXPECT_EQ(face.TriangleCount(), 5);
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

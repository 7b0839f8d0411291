#include "host/document/document_mesh.h"

#include <gmock/gmock.h>

#include "support/meshes.h"

namespace pelorin {
namespace {

VRNDocument_var UnitCubePart() {
  VRNDocument_var part = VRNDocumentServices::New(kPartType);
  part->content.mesh = Shown(UnitCube(), {VRNMathTransformation()});
  return part;
}

// Top holds the inner component Pair three times: at the origin, hidden, and red at y = 5. Pair
// holds two unit cubes, at the origin and at x = 2.
VRNDocument_var Assembly() {
  VRNDocument_var top = VRNDocumentServices::New(kProductType);
  const auto pair = New<VRNProduct>(*top, "Pair");
  pair->AddInstance(&UnitCubePart()->RootProduct(), {.name = "a"});
  pair->AddInstance(&UnitCubePart()->RootProduct(), {.name = "b", .placement = {{}, {2, 0, 0}}});
  VRNProduct& root = top->RootProduct();
  root.AddInstance(pair.get(), {.name = "first"});
  root.AddInstance(pair.get(), {.name = "hidden", .placement = {{}, {1, 2, 3}}, .shown = false});
  root.AddInstance(pair.get(),
                   {.name = "red", .placement = {{}, {0, 5, 0}}, .colour = Colour{1, 0, 0}});
  return top;
}

TEST(DocumentMesh, ShowsEachShownPlacementOfAPartAndMeshesThePartOnce) {
  const MeshTree tree = MeshOfDocument(*Assembly());
  EXPECT_EQ(tree.FindFault(), std::nullopt);
  EXPECT_EQ(tree.bodies.size(), 2U);
  // Four shown cubes, of 12 triangles and an area of 6 each, about (1.5, 3, 0.5).
  const MeshMeasures& measures = tree.Measured();
  EXPECT_EQ(measures.facets, 48U);
  EXPECT_NEAR(measures.area, 24, 1e-9);
  EXPECT_NEAR(Distance(measures.centroid, {1.5, 3, 0.5}), 0, 1e-9);

  std::vector<VRNUnicodeString> red;
  for (const MeshNode& node : tree.nodes) {
    if (node.style == SurfaceStyle{Colour{1, 0, 0}}) red.push_back(node.name);
  }
  EXPECT_THAT(red, testing::ElementsAre("red"));
}

TEST(DocumentMesh, IsEmptyWithoutGeometry) {
  const VRNDocument_var top = VRNDocumentServices::New(kProductType);
  top->RootProduct().AddInstance(&VRNDocumentServices::New(kPartType)->RootProduct());
  EXPECT_TRUE(MeshOfDocument(*top).IsEmpty());
  EXPECT_TRUE(MeshOfDocument(*top).nodes.empty());
}

}  // namespace
}  // namespace pelorin

// The annotation tree that an input document hands to the host, node by node.
#include <gmock/gmock.h>

#include "host/base/registry.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/interfaces.h"
#include "support/test_files.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

using Representation = VRNIExchangeTessellatedAnnotationRepresentation;

// Both output strings start as "unchanged", so a name that returns -1 also shows that `found` was
// left alone. Category 0 is not the same as -1: "general tolerance" is a known name that gets 0
// and the subtype Noa, while "linear dimension " misses by its one trailing space.
TEST(AnnotationClassification, GoesByTheWholeNameInAnyCase) {
  struct Case {
    std::string name;
    int category;
    std::string subtype;
  };
  for (const auto& [name, category, subtype] : std::vector<Case>{
           {"Linear DIMENSION", 1, "QVEX_QAN_SUBTYPE_LinearDimension"},
           {"radial dimension", 1, "QVEX_QAN_SUBTYPE_LinearDimension"},
           {"datum target", 2, "QVEX_QAN_SUBTYPE_DatumTarget"},
           {"Flatness", 3, "QVEX_QAN_SUBTYPE_Flatness"},
           {"general tolerance", 0, "QVEX_QAN_SUBTYPE_Noa"},
           {"linear dimension ", -1, "unchanged"},
           {"dimension", -1, "unchanged"},
           {"", -1, "unchanged"},
       }) {
    VRNUnicodeString type = "unchanged";
    VRNUnicodeString found = "unchanged";
    EXPECT_EQ(VRNStepSdaiQAN::ComputeAnnoType(name, type, found), category) << name;
    EXPECT_EQ(found, subtype) << name;
  }
}

// The tests share one corpus file, opened anew for each. A fatal failure in SetUp keeps googletest
// from running the test body, so the bodies use `annotations_` and `root_` without checking them.
class CorpusNodes : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DATA();
    document_ = VRNInstantiateComponent<VRNIExchangeInputDocument>("Input_stp");
    ASSERT_EQ(document_->Initialize(Corpus("pmi_block_ap242.stp")), S_OK);
    annotations_ = document_->Representation<Representation>(kTessellatedAnnotationKind);
    ASSERT_TRUE(annotations_);
    ASSERT_EQ(annotations_->GetViewNode(0, root_), S_OK);
  }

  // Uses EXPECT, since ASSERT needs a function that returns void. The child therefore stays null
  // when the call fails without setting it.
  AnnotationNode Child(AnnotationNode node, int index) {
    AnnotationNode child = nullptr;
    EXPECT_EQ(annotations_->GetChildNode(node, index, child), S_OK);
    return child;
  }

  VRNIExchangeInputDocument_var document_;
  Var<Representation> annotations_;
  AnnotationNode root_ = nullptr;
};

TEST_F(CorpusNodes, TheRootHoldsAnnotationsThenPlaneViewsThenSavedViews) {
  int count = 0;
  annotations_->GetAnnotationCount(root_, count);
  // Four annotations, two plane views and two saved views, so the children have the indexes 0 to
  // 3, 4 to 5 and 6 to 7. The other tests rely on this order when they take child 7 as a saved
  // view.
  EXPECT_EQ(count, 4 + 2 + 2);
  int views = 0;
  annotations_->GetViewCount(views);
  EXPECT_EQ(views, 1);
  std::vector<std::string> kinds;
  for (int index = 0; index < count; ++index) {
    VRNString type;
    VRNString subtype;
    annotations_->GetAnnotationType(Child(root_, index), type, subtype);
    kinds.push_back(subtype);
  }
  EXPECT_THAT(kinds,
              testing::ElementsAre("QVEX_QAN_SUBTYPE_LinearDimension", "QVEX_QAN_SUBTYPE_FlagNote",
                                   "QVEX_QAN_SUBTYPE_Flatness", "QVEX_QAN_SUBTYPE_DatumSimple",
                                   "QVEX_QAN_SUBTYPE_View", "QVEX_QAN_SUBTYPE_View",
                                   "QVEX_QAN_SUBTYPE_Group", "QVEX_QAN_SUBTYPE_Group"));
  // Index 8 is one past the last child, and is answered with kNoChild rather than S_OK.
  AnnotationNode child = nullptr;
  EXPECT_EQ(annotations_->GetChildNode(root_, count, child), kNoChild);
}

TEST_F(CorpusNodes, AnAnnotationHasOneGeometryNodeForEachItem) {
  // "Note 1": three line strips and one filled triangle.
  const AnnotationNode note = Child(root_, 1);
  int count = 0;
  annotations_->GetAnnotationCount(note, count);
  ASSERT_EQ(count, 4);
  std::vector<int> statuses;
  // Declared outside the loop because the checks below go on with the last child, number 3, which
  // is the filled triangle with status 1.
  AnnotationNode item = nullptr;
  for (int index = 0; index < count; ++index) {
    item = Child(note, index);
    int type = 0;
    EXPECT_EQ(annotations_->GetNodeType(item, type),
              static_cast<int>(AnnotationNodeType::kGeometry));
    int status = -1;
    annotations_->GetNodeStatus(item, status);
    statuses.push_back(status);
  }
  EXPECT_THAT(statuses, testing::ElementsAre(0, 0, 0, 1));
  // The triangle (0, 0), (4, -1.5), (4, 1.5) of the file, in its placement's axes.
  std::span<const float> points;
  int loops = 0;
  std::span<const int> sizes;
  ASSERT_EQ(annotations_->GetFilledFaces(item, points, loops, sizes), S_OK);
  ASSERT_EQ(loops, 1);
  EXPECT_THAT(sizes, testing::ElementsAre(3));
  // Asking a filled item for polylines fails, yet `mode` is still set, here to 1.
  int polyline_points = 0;
  int mode = 0;
  EXPECT_EQ(annotations_->GetPolylines(item, points, polyline_points, mode), E_FAIL);
  EXPECT_EQ(mode, 1);
  AnnotationNode beyond = nullptr;
  EXPECT_EQ(annotations_->GetChildNode(note, count, beyond), kNoChild);
}

TEST_F(CorpusNodes, ColoursLinksAndDatumTargetsAreThoseOfTheFile) {
  const AnnotationNode datum = Child(root_, 3);
  int red = -1;
  int green = -1;
  int blue = -1;
  ASSERT_EQ(annotations_->GetNodeColor(datum, red, green, blue), S_OK);
  EXPECT_EQ(std::tuple(red, green, blue), std::tuple(0, 128, 0));  // 0.5 rounds up
  int count = 0;
  std::span<const int> ids;
  annotations_->GetLinkedGeometry(datum, &count, ids);
  EXPECT_THAT(ids, testing::ElementsAre(90));  // the bottom face
  EXPECT_EQ(annotations_->GetLinkedGeometry(datum, nullptr, ids), E_INVALIDARG);
  // The text starts as "before" to show that a failing call still empties the string.
  VRNUnicodeString text = "before";
  EXPECT_EQ(annotations_->GetAnnotationText(datum, text), E_FAIL);
  EXPECT_TRUE(text.empty());
  // The front view shows Length 40, Flatness 1 and Datum A.
  const AnnotationNode front = Child(root_, 7);
  // The nodes are compared as handles: a saved view hands out the same nodes as the root does for
  // children 0, 2 and 3.
  std::span<const AnnotationNode> shown;
  annotations_->GetLinkedAnnotations(front, count, shown);
  EXPECT_THAT(shown, testing::ElementsAre(Child(root_, 0), Child(root_, 2), Child(root_, 3)));
}

}  // namespace
}  // namespace pelorin

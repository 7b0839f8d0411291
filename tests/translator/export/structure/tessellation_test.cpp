#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "export_fixture.h"
#include "host/document/mesh.h"
#include "host/document/native/file_format.h"
#include "host/document/placed_sums.h"
#include "host/document/totals.h"
#include "support/meshes.h"
#include "support/programs.h"
#include "support/step_builder.h"

namespace pelorin {
namespace {

using namespace ::testing;

VRNMathTransformation At(double x) { return {{}, {x, 0, 0}}; }

VRNDocument_var MeshPart(std::shared_ptr<MeshTree> mesh, const std::string& part_number = "cube") {
  VRNDocument_var part = NewDocument(kGraphicType, part_number, "/parts/" + part_number + ".wvr");
  part->content.mesh = std::move(mesh);
  return part;
}

// The mesh that the file gives back, read with its validation properties checked.
class TessellationExport : public ExportTest {
 protected:
  TessellationExport() { settings.validation.level = ValidationSettings::kOn; }

  const MeshTree* MeshBack(VRNDocument& document) {
    for (VRNProduct* product = &document.RootProduct(); product;) {
      if (VRNDocument* shape = product->GetShapeDocument(); shape && shape->content.mesh) {
        return shape->content.mesh.get();
      }
      product = product->GetChildren().empty() ? nullptr : product->GetChildren()[0].get();
    }
    return nullptr;
  }
};

TEST_F(TessellationExport, ABodyShownTwiceIsWrittenOnceAndPlacedTwice) {
  ASSERT_EQ(Export(MeshPart(Shown(UnitCube(), {At(0), At(10)}))), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();
  EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
  // The node at the origin moves nothing, so it needs no set of its own.
  EXPECT_EQ(file.Count("REPOSITIONED_TESSELLATED_ITEM"), 1);
  const std::vector<SdaiAppInstance*> lists = file.All("COORDINATES_LIST");
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(lists[0]->GetAttr("NPOINTS").AsInteger(), 8);

  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  EXPECT_EQ(CountContent(*back).triangles, 24);
  const MassProperties mass = MeasureContent(*back);
  EXPECT_NEAR(mass.area, 12, 1e-9);
  EXPECT_THAT(mass.centroid, IsNear(VRNMathPoint{5.5, 0.5, 0.5}));
  EXPECT_EQ(MeshBack(*back)->Measured().box.max, (VRNMathPoint{11, 1, 1}));
  EXPECT_EQ(journal.Worst(), Severity::kInformation);
}

// Forty levels that each place the next twice: a set for each level that moves its content,
// written once and used by both places, and validation sums over all 2^40 cubes, which the file
// states and its import checks, turned or not.
TEST_F(TessellationExport, ASharedNodeIsWrittenOnceAndPlacedWhereverItIsUsed) {
  const VRNMathTransformation turned(VRNMath3x3Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}),
                                     {0, 30, 0});
  for (const VRNMathTransformation& second : {At(20), turned}) {
    ASSERT_EQ(Export(MeshPart(Nested(UnitCube(), 40, {At(0), second}))), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
    EXPECT_EQ(file.Count("REPOSITIONED_TESSELLATED_ITEM"), 40);

    const VRNDocument_var back = Reopen();
    ASSERT_TRUE(back);
    EXPECT_EQ(CountContent(*back).triangles, std::uint64_t{12} << 40);
    EXPECT_EQ(MeasureContent(*back).area, std::ldexp(6.0, 40));
    EXPECT_EQ(journal.Worst(), Severity::kInformation);
    if (second == At(20)) {
      EXPECT_EQ(MeshBack(*back)->Measured().box.max, (VRNMathPoint{40 * 20 + 1, 1, 1}));
    }
  }
}

// 12 * 2^70 facets are more than a file can state: the part states nothing, and says so.
TEST_F(TessellationExport, ASharedNodePlacedMoreTimesThanAFileCanCountStatesNoPartTotals) {
  ASSERT_EQ(Export(MeshPart(Nested(UnitCube(), 70, {At(0), At(20)}))), S_OK);
  EXPECT_THAT(Said("MeshTooBigToState"), SizeIs(1));
  const WrittenFile file = Read();
  EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
  // The solid's own.
  EXPECT_EQ(file.Count("INTEGER_REPRESENTATION_ITEM"), 1);
  const VRNDocument_var back = Reopen();
  EXPECT_EQ(CountContent(*back).triangles, std::numeric_limits<std::uint64_t>::max());
  EXPECT_LT(journal.Worst(), Severity::kDefect);
}

// One radian about z, and about x.
const VRNMathTransformation kAboutZ(VRNMath3x3Matrix({std::cos(1), std::sin(1), 0},
                                                     {-std::sin(1), std::cos(1), 0}, {0, 0, 1}),
                                    {});
const VRNMathTransformation kAboutX(VRNMath3x3Matrix({1, 0, 0}, {0, std::cos(1), std::sin(1)},
                                                     {0, -std::sin(1), std::cos(1)}),
                                    {});

// Twelve levels that each place the next twice, turned about z and about x, end in two sets that
// hold the solid, each reached in 2048 turns. When the first lists the solid 16,000 times, the file
// is read as one node that the set holds 16,000 times: it is measured once for each turn, as its
// .wvr file is, and every placed triangle is counted.
TEST_F(TessellationExport, ASetThatListsOneSolidManyTimesHoldsOneNodeManyTimes) {
  ASSERT_EQ(Export(MeshPart(Nested(UnitCube(), 12, {kAboutZ, kAboutX}))), S_OK);
  const std::string text = ReadWholeFile(folder / "out.stp");
  const std::string alone = "TESSELLATED_GEOMETRIC_SET((";
  const size_t start = text.find(alone) + alone.size();
  ASSERT_NE(start, std::string::npos + alone.size());
  const size_t end = text.find("))", start);
  const std::string solid = text.substr(start, end - start);
  ASSERT_EQ(solid.find(','), std::string::npos) << solid;
  std::string repeated = solid;
  constexpr std::uint64_t kUses = 16'000;
  for (std::uint64_t use = 1; use < kUses; ++use) repeated += "," + solid;
  folder.Write("repeated.stp", text.substr(0, start) + repeated + text.substr(end));

  const VRNDocument_var back = Reopen("repeated.stp");
  ASSERT_TRUE(back);
  EXPECT_EQ(CountContent(*back).triangles, 12 * 2048 * (kUses + 1));
}

// The text of a mesh part's file, each set that lists one item alone listing it `times` times.
std::string WithLoneItemsRepeated(std::string text, int times) {
  const std::string set = "TESSELLATED_GEOMETRIC_SET((";
  for (size_t start = text.find(set); start != std::string::npos; start = text.find(set, start)) {
    start += set.size();
    const size_t end = text.find("))", start);
    const std::string listed = text.substr(start, end - start);
    if (listed.find(',') != std::string::npos) continue;
    std::string repeated = listed;
    for (int use = 1; use < times; ++use) repeated += "," + listed;
    text.replace(start, end - start, repeated);
  }
  return text;
}

// Fourteen levels turned about z and about x, whose deepest nodes each list one child 30 times,
// place 2^14 * 30 cubes. Every road states the totals of what it writes, which its import checks,
// measured once for each turn however often a node is walked. A child that moves the solid is
// written again as a set of its own at each use; a STEP file cannot list the solid itself twice in
// one set, so each further use is a set of its own that moves nothing. Every file keeps every cube.
TEST_F(TessellationExport, ANodeThatListsOneChildManyTimesIsMeasuredOnEveryRoad) {
  settings.validation.level = 0;  // the file that is changed states nothing
  ASSERT_EQ(Export(MeshPart(Nested(UnitCube(), 14, {kAboutZ, kAboutX}))), S_OK);
  folder.Write("solid.stp", WithLoneItemsRepeated(ReadWholeFile(folder / "out.stp"), 30));

  const auto tree = Nested(UnitCube(), 14, {kAboutZ, kAboutX});
  const auto moved = static_cast<std::uint32_t>(tree->nodes.size());
  MeshNode& bottom = tree->nodes.back();
  bottom.body.reset();
  bottom.children.assign(30, moved);
  tree->nodes.push_back({.placement = At(10), .body = 0});
  StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
  stored.content.mesh = tree;
  folder.Write("moved.wvr", EncodeNativeFile(stored));

  constexpr std::uint64_t kAll = 12 * 30 * (std::uint64_t{1} << 14);
  for (const std::string source : {"solid.stp", "moved.wvr"}) {
    const struct {
      std::string target;
      std::string validation;  // a mesh file and a native document state nothing
    } cases[] = {{"back.stp", "passed"},
                 {"back.stpZ", "passed"},
                 {"back.stpx", "passed"},
                 {"back.wvr", "none"},
                 {"native.VRNProduct", "none"}};
    for (const auto& [target, validation] : cases) {
      SCOPED_TRACE(source + " to " + target);
      const std::string path = folder / Concat(VRNSplitPath(source).name, '_', target);
      const ProgramResult written = RunPelorin({"convert", folder / source, path, "--validate"});
      EXPECT_EQ(written.exit_code, 0) << written.err;
      EXPECT_THAT(written.err, Not(HasSubstr("without its tessellated validation properties")));
      EXPECT_THAT(written.err, Not(HasSubstr("used twice")));
      // A mesh file's native document keeps its own type.
      const bool renamed = source.ends_with(".wvr") && target.ends_with(".VRNProduct");
      const ProgramResult read = RunPelorin(
          {"open", renamed ? WithExtension(path, kGraphicType) : path, "--json", "--validate"});
      ASSERT_EQ(read.exit_code, 0) << read.err;
      const auto json = nlohmann::json::parse(read.out);
      EXPECT_EQ(json["totals"]["triangles"], kAll);
      EXPECT_EQ(json["validation"], validation);
    }
  }
  // The moved child's sets, each its own; the solid's further uses, each a set of its own.
  EXPECT_EQ(Part21Findings(folder / "moved_back.stp", "ap242e1"), "");
  EXPECT_EQ(Part21Findings(folder / "solid_back.stp", "ap242e1"), "");
}

// Each of 12 levels turns a set that lists the level below three times, so the file is written
// with one set and its two further uses at each level, not a copy of the level below for each use:
// it holds 3 * 12 repositioned sets, one solid, and 12 * 3^12 placed triangles, on every road.
TEST_F(TessellationExport, ASetThatListsItsChildThriceIsWrittenOnceWithTwoFurtherUses) {
  constexpr int kLevels = 12;
  const auto tree = Nested(UnitCube(), kLevels, {kAboutZ});
  for (MeshNode& node : tree->nodes) {
    if (node.placement == kAboutZ) node.children.assign(3, node.children.front());
  }
  StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
  stored.content.mesh = tree;
  folder.Write("thrice.wvr", EncodeNativeFile(stored));
  std::uint64_t uses = 1;
  for (int level = 0; level < kLevels; ++level) uses *= 3;
  for (const std::string target : {"thrice.stp", "thrice.stpx", "again.stp"}) {
    SCOPED_TRACE(target);
    const std::string source = target == "again.stp" ? "thrice.stp" : "thrice.wvr";
    const ProgramResult written =
        RunPelorin({"convert", folder / source, folder / target, "--validate"});
    EXPECT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(written.err, "");
    const ProgramResult read = RunPelorin({"open", folder / target, "--json", "--validate"});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    const auto json = nlohmann::json::parse(read.out);
    EXPECT_EQ(json["totals"]["triangles"], 12 * uses);
    EXPECT_EQ(json["validation"], "passed");
  }
  const auto occurrences = [](const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      ++count;
    }
    return count;
  };
  for (const std::string file : {"thrice.stp", "again.stp"}) {
    const std::string text = ReadWholeFile(folder / file);
    EXPECT_EQ(occurrences(text, "REPOSITIONED_TESSELLATED_ITEM("), 3 * kLevels) << file;
    EXPECT_EQ(occurrences(text, "TESSELLATED_SOLID("), 1) << file;
    EXPECT_EQ(Part21Findings(folder / file, "ap242e1"), "") << file;
  }
}

// Two uses turned about different axes at each of 24 levels turn the cube 2^24 ways, more than
// can be measured. The file is written without part totals and refused on reading; each message
// names the part or the file that it is about.
TEST_F(TessellationExport, AMeshTurnedTooManyWaysIsToldWithItsFileBothWays) {
  ASSERT_EQ(Export(MeshPart(Nested(UnitCube(), 24, {kAboutZ, kAboutX}))), S_OK);
  const auto texts = [&] {
    Texts said;
    for (const Message& message : journal.messages) {
      if (message.text.find("too many different turns") != std::string::npos) {
        said.push_back(message.text);
      }
    }
    journal.messages.clear();
    return said;
  };
  EXPECT_THAT(texts(), ElementsAre(StartsWith("cube is written without")));
  EXPECT_FALSE(Reopen());
  EXPECT_THAT(texts(), ElementsAre(HasSubstr(folder / "out.stp")));
}

// The deepest chain of two turned uses that the host measures on reading is measured on writing
// too, on every road, though the writer frames each solid in a node of its own: its file states
// the 12 * 2^levels triangles that it holds. One level more is refused by both.
TEST_F(TessellationExport, TheDeepestMeshThatIsReadIsMeasuredOnWriting) {
  const auto measures = [](int levels) {
    try {
      Nested(UnitCube(), levels, {kAboutZ, kAboutX})->Measured();
      return true;
    } catch (const TooManyPlacements&) {
      return false;
    }
  };
  int levels = 12;
  while (measures(levels + 1)) ++levels;
  StoredDocument stored{.type = VRNString(kGraphicType), .products = {{}}};
  stored.content.mesh = Nested(UnitCube(), levels, {kAboutZ, kAboutX});
  folder.Write("deep.wvr", EncodeNativeFile(stored));
  for (const std::string target : {"deep.stp", "deep.stpx", "again.stp"}) {
    SCOPED_TRACE(target);
    const std::string source = target == "again.stp" ? "deep.stp" : "deep.wvr";
    const ProgramResult written =
        RunPelorin({"convert", folder / source, folder / target, "--validate"});
    EXPECT_EQ(written.exit_code, 0) << written.err;
    EXPECT_THAT(written.err, Not(HasSubstr("without its tessellated validation properties")));
    const ProgramResult read = RunPelorin({"open", folder / target, "--json", "--validate"});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    const auto json = nlohmann::json::parse(read.out);
    EXPECT_EQ(json["totals"]["triangles"], 12 * (std::uint64_t{1} << levels));
    EXPECT_EQ(json["validation"], "passed");
  }
}

// Three unmoved uses of one node put its solid thrice in one place: it is written once, and used
// twice more through sets that move nothing.
TEST_F(TessellationExport, ASharedNodeUsedThriceInOnePlaceIsWrittenOnceAndCountedThrice) {
  auto tree = std::make_shared<MeshTree>();
  tree->bodies = {UnitCube()};
  tree->nodes = {{.children = {1, 2, 4}},
                 {.children = {3}},
                 {.children = {3}},
                 {.body = 0},
                 {.children = {3}}};
  tree->roots = {0};
  ASSERT_EQ(Export(MeshPart(tree)), S_OK);
  ExpectConformance();
  EXPECT_THAT(journal.messages, IsEmpty());
  const WrittenFile file = Read();
  EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
  EXPECT_EQ(file.Count("REPOSITIONED_TESSELLATED_ITEM"), 2);
  const VRNDocument_var back = Reopen();
  EXPECT_EQ(CountContent(*back).triangles, 36);
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
  EXPECT_LT(journal.Worst(), Severity::kDefect);
}

// One body that a shown node and a hidden node place, in either order: it is written once shown
// and once hidden.
TEST_F(TessellationExport, ABodyPlacedByAShownAndAHiddenNodeIsWrittenShownAndHidden) {
  for (const bool hidden_first : {false, true}) {
    SCOPED_TRACE(hidden_first ? "hidden first" : "shown first");
    auto tree = std::make_shared<MeshTree>();
    tree->bodies = {UnitCube()};
    tree->nodes = {
        {.children = {1, 2}}, {.body = 0}, {.placement = At(10), .body = 0, .shown = false}};
    if (hidden_first) tree->nodes[0].children = {2, 1};
    tree->roots = {0};
    ASSERT_EQ(Export(MeshPart(tree)), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 2);
    EXPECT_EQ(file.Count("INVISIBILITY"), 1);
    const VRNDocument_var back = Reopen();
    ASSERT_TRUE(back);
    EXPECT_EQ(MeshBack(*back)->Measured().box.max, (VRNMathPoint{1, 1, 1}));
    EXPECT_EQ(MeshBack(*back)->Measured(MeshScope::kAll).box.max, (VRNMathPoint{11, 1, 1}));
  }
}

// Four nodes place one shared container, which alternates between two hidings or two colours: it
// is written once for each and placed at its other uses, so the file holds two solids and the sets
// of the four nodes and of the container's two copies.
TEST_F(TessellationExport, ASharedNodeReachedInTwoContextsIsWrittenOnceForEach) {
  const struct {
    std::string_view name;
    std::function<void(MeshNode&)> odd;  // what sets the first and third use apart
    std::uint64_t shown_facets;
  } cases[] = {
      {"hidden", [](MeshNode& node) { node.shown = false; }, 2 * 12},
      {"coloured",
       [](MeshNode& node) {
         node.style = SurfaceStyle{{1, 0, 0}};
       },
       4 * 12},
  };
  for (const auto& [name, odd, shown_facets] : cases) {
    SCOPED_TRACE(name);
    auto tree = std::make_shared<MeshTree>();
    tree->bodies = {UnitCube()};
    tree->nodes = {{.children = {1, 2, 3, 4}}};
    for (int use = 1; use <= 4; ++use) {
      tree->nodes.push_back({.placement = At(10 * use), .children = {5}});
      if (use % 2 == 1) odd(tree->nodes.back());
    }
    tree->nodes.push_back({.placement = {{}, {0, 0, 5}}, .children = {6}});
    tree->nodes.push_back({.body = 0});
    tree->roots = {0};
    ASSERT_EQ(Export(MeshPart(tree)), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 2);
    EXPECT_EQ(file.Count("REPOSITIONED_TESSELLATED_ITEM"), 4 + 2);
    const VRNDocument_var back = Reopen();
    ASSERT_TRUE(back);
    EXPECT_EQ(MeshBack(*back)->Measured().facets, shown_facets);
    EXPECT_EQ(MeshBack(*back)->Measured(MeshScope::kAll).facets, 4 * 12);
  }
}

TEST_F(TessellationExport, FaceColoursOverRideTheColourOfTheirSolid) {
  MeshBody cube = UnitCube();
  cube.style.surface = SurfaceStyle{{1, 0, 0}};
  cube.faces[1].style = SurfaceStyle{{0, 0, 1}};
  // As the solid's colour once rounded to a byte, so no face of its own.
  cube.faces[2].style = SurfaceStyle{{1.001, 0, 0}};
  ASSERT_EQ(Export(MeshPart(Shown(cube, {At(0)}))), S_OK);
  EXPECT_EQ(Read().Count("OVER_RIDING_STYLED_ITEM"), 1);

  const VRNDocument_var back = Reopen();
  const MeshBody& read = MeshBack(*back)->bodies.at(0);
  EXPECT_EQ(read.style.surface->colour, (Colour{1, 0, 0}));
  EXPECT_EQ(std::ranges::count_if(read.faces, [](const MeshFace& f) { return bool(f.style); }), 1);
}

struct EdgeCase {
  EdgeExport mode;
  size_t connecting;
  size_t plain;
};

class EdgeModes : public TessellationExport, public WithParamInterface<EdgeCase> {};

TEST_P(EdgeModes, GiveConnectingEdgesPlainEdgesOrNone) {
  writing.edges = GetParam().mode;
  ASSERT_EQ(Export(MeshPart(Shown(UnitCube(true), {At(0)}))), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();
  EXPECT_EQ(file.Count("TESSELLATED_CONNECTING_EDGE"), GetParam().connecting);
  EXPECT_EQ(file.Count("TESSELLATED_EDGE") - file.Count("TESSELLATED_CONNECTING_EDGE"),
            GetParam().plain);
  // Edges index the solid's one list.
  EXPECT_EQ(file.Count("COORDINATES_LIST"), 1);
}

INSTANTIATE_TEST_SUITE_P(All, EdgeModes,
                         Values(EdgeCase{EdgeExport::kNone, 0, 0},
                                EdgeCase{EdgeExport::kConnecting, 12, 0},
                                EdgeCase{EdgeExport::kPlain, 0, 12}));

TEST_F(TessellationExport, AnExactPartIsMeshedForTheTessellatedShape) {
  for (const ShapeExport shape : {ShapeExport::kMeshOnly, ShapeExport::kBoth}) {
    writing.shape = shape;
    const VRNDocument_var part = NewPart("box");
    part->content.exact = Box();
    ASSERT_EQ(Export(part), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
    EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), shape == ShapeExport::kBoth ? 1 : 0);
    // Beside the exact faces, each face of the mesh names the one that it shows.
    for (const SdaiAppInstance* face : file.All("TESSELLATED_FACE")) {
      EXPECT_EQ(IsKindOf(face->GetAttr("GEOMETRIC_LINK").AsInstance(), "ADVANCED_FACE"),
                shape == ShapeExport::kBoth);
    }

    settings.step.reading.prefer_tessellation = true;
    const VRNDocument_var back = Reopen();
    settings.step.reading.prefer_tessellation = false;
    ASSERT_TRUE(back);
    // 2 (10 x 20 + 20 x 30 + 10 x 30): the box's faces are flat, so the mesh is exact.
    EXPECT_NEAR(MeasureContent(*back).area, 2200, 1e-6);
    EXPECT_THAT(MeasureContent(*back).centroid, IsNear(kBoxCentre));
  }
  EXPECT_LT(journal.Worst(), Severity::kDefect);
}

TEST_F(TessellationExport, ASchemaWithoutMeshesSaysThatAMeshOnlyPartHasNoGeometry) {
  writing.schema = StepEdition::kAp214;
  ASSERT_EQ(Export(MeshPart(Shown(UnitCube(), {At(0)}))), S_OK);
  EXPECT_THAT(Said("MeshNotWritten"), ElementsAre(HasSubstr("cube")));
  EXPECT_EQ(journal.Worst(), Severity::kDefect);
  EXPECT_EQ(Read().Count("TESSELLATED_SOLID"), 0);
}

// The long forms of AP242 redeclare a count as an INTEGER, and a file of either edition writes it
// so. One that states the count as a real, as stored files and other writers do, reads alike.
TEST_F(TessellationExport, ACountIsWrittenAsAnIntegerAndReadAsAReal) {
  for (const StepEdition schema : {StepEdition::kAp242e2, StepEdition::kAp242}) {
    SCOPED_TRACE(static_cast<int>(schema));
    writing.schema = schema;
    ASSERT_EQ(Export(MeshPart(Shown(UnitCube(), {At(0)}))), S_OK);
    // Six faces of two triangles each.
    const std::string written = DataOf("out.stp");
    EXPECT_THAT(written, HasSubstr("INTEGER_REPRESENTATION_ITEM('number of facets',12)"));
    ExpectConformance();
    ASSERT_TRUE(Reopen());
    const std::string as_real = ReplaceAll(ReadWholeFile(folder / "out.stp"),
                                           "'number of facets',12)", "'number of facets',12.)");
    ASSERT_THAT(as_real, HasSubstr("'number of facets',12.)"));
    WriteWholeFile(folder / "real.stp", as_real);
    ASSERT_TRUE(Reopen("real.stp"));
    EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
    EXPECT_LT(journal.Worst(), Severity::kDefect);
    std::filesystem::remove(folder / "real.stp");  // of this edition only
  }
}

TEST_F(TessellationExport, AFaceThatNamesPointsItLacksIsLeftOut) {
  MeshBody cube = UnitCube();
  cube.faces[3].triangles[1] = {0, 2, 9};
  ASSERT_EQ(Export(MeshPart(Shown(cube, {At(0)}))), S_OK);
  EXPECT_THAT(Said("MeshCorrupted"), ElementsAre(HasSubstr("TESSELLATED_FACE")));
  EXPECT_EQ(Read().Count("TRIANGULATED_FACE"), 5);
}

TEST_F(TessellationExport, MirrorsAndEmptySolidsAreToldAndLeftOut) {
  MeshBody broken = UnitCube();
  broken.faces.resize(1);
  broken.faces[0].triangles = {{0, 1, 7}};
  auto tree =
      Shown(UnitCube(), {{}, {}, {VRNMath3x3Matrix({1, 0, 0, 0, -1, 0, 0, 0, 1}), {5, 0, 0}}});
  tree->bodies.push_back(std::move(broken));
  tree->nodes[0].children.push_back(static_cast<std::uint32_t>(tree->nodes.size()));
  tree->nodes.push_back({.body = 1});
  ASSERT_EQ(Export(MeshPart(tree)), S_OK);
  ExpectConformance();
  EXPECT_THAT(Said("InvalidPositionOfComponentTess"), ElementsAre(HasSubstr("Mirroring")));
  EXPECT_THAT(Said("MeshCorrupted"),
              ElementsAre(HasSubstr("TESSELLATED_FACE"), HasSubstr("TESSELLATED SOLID")));
  // The mirrored node counted as defective.
  EXPECT_THAT(journal.report, HasSubstr("NODE WITH POSITION: 1 defective"));
  EXPECT_THAT(journal.report, Not(HasSubstr("duplication")));
  const WrittenFile file = Read();
  EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 1);
  // Both unmoved uses, and the moved one, no longer mirrored.
  const VRNDocument_var back = Reopen();
  EXPECT_EQ(CountContent(*back).triangles, 36);
  EXPECT_EQ(MeshBack(*back)->Measured().box.max, (VRNMathPoint{6, 1, 1}));
}

// The report names an item by the kinds of its children: a surface set is an item.
TEST_F(TessellationExport, TheReportNamesSolidsShellsAndOtherItems) {
  auto tree = Shown(UnitCube(), {At(0)});
  for (const MeshBodyKind kind : {MeshBodyKind::kShell, MeshBodyKind::kSurfaceSet}) {
    MeshBody body = UnitCube();
    body.kind = kind;
    tree->bodies.push_back(std::move(body));
    tree->nodes[0].children.push_back(static_cast<std::uint32_t>(tree->nodes.size()));
    tree->nodes.push_back({.body = static_cast<std::uint32_t>(tree->bodies.size() - 1)});
  }
  ASSERT_EQ(Export(MeshPart(tree)), S_OK);
  for (const char* word : {"TESSELLATED SOLID", "TESSELLATED SHELL", "TESSELLATED ITEM"}) {
    EXPECT_THAT(journal.report, HasSubstr(Concat("  ", word, ": 1 transferred")));
  }
}

// A wire tells its centre first; the part, last. A point set counts its points.
TEST_F(TessellationExport, WiresAndPointSetsAreToldAndStateTheirCurveValuesInOrder) {
  MeshBody wire{.kind = MeshBodyKind::kWire};
  wire.lines.push_back({.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  auto tree = Shown(std::move(wire), {At(0)});
  tree->bodies.push_back(
      {.kind = MeshBodyKind::kPoints, .points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
  tree->nodes[0].children.push_back(static_cast<std::uint32_t>(tree->nodes.size()));
  tree->nodes.push_back({.body = 1});
  ASSERT_EQ(Export(MeshPart(tree)), S_OK);
  ExpectConformance();
  EXPECT_THAT(journal.report, HasSubstr("  TESSELLATED WIRE: 1 transferred"));
  EXPECT_THAT(journal.report, HasSubstr("  TESSELLATED POINT: 3 transferred"));

  const WrittenFile file = Read();
  std::vector<Texts> stated;
  for (const SdaiAppInstance* representation : file.All("REPRESENTATION")) {
    Texts names;
    for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").AsAggregate().Instances())
      names.push_back(std::string(item->GetAttr("NAME").AsString().value_or("")));
    stated.push_back(names);
  }
  EXPECT_THAT(stated, Contains(ElementsAre("tessellated curve centre point",
                                           "tessellated curve length", "number of segments")));
  EXPECT_THAT(stated,
              Contains(ElementsAre("number of segments", "tessellated curve length",
                                   "tessellated curve centre point", "bounding box corner point",
                                   "bounding box corner point")));
}

// A part without a mesh, or whose mesh gives nothing, still has its block in the report, and no
// values in the file.
TEST_F(TessellationExport, APartWithoutAMeshIsReportedAsMeasuringNothing) {
  MeshBody empty = UnitCube();
  empty.faces.clear();
  for (const std::shared_ptr<MeshTree>& tree :
       {std::make_shared<MeshTree>(), Shown(std::move(empty), {At(0)})}) {
    journal.report.clear();
    ASSERT_EQ(Export(MeshPart(tree)), S_OK);
    ExpectConformance();
    EXPECT_THAT(journal.report, HasSubstr("Tessellated validation properties of the part:\n"
                                          "  Measured: nothing\n"));
    const WrittenFile file = Read();
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 0);
    EXPECT_EQ(file.Count("VALUE_REPRESENTATION_ITEM"), 0);
  }
}

// The box of a reader takes in the corners of triangles and the points of lines, nothing else.
TEST_F(TessellationExport, TheBoxTakesInOnlyWhatAReaderMeasures) {
  MeshBody triangle;
  triangle.faces.push_back({.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, .triangles = {{0, 1, 2}}});
  auto with_points = Shown(triangle, {At(0)});
  with_points->bodies.push_back({.kind = MeshBodyKind::kPoints, .points = {{5, 5, 5}}});
  with_points->nodes[0].children.push_back(static_cast<std::uint32_t>(with_points->nodes.size()));
  with_points->nodes.push_back({.body = 1});
  MeshBody unused_point = triangle;
  unused_point.faces[0].points.push_back({5, 5, 5});

  for (const auto& [what, mesh] : {std::pair{"a point set", with_points},
                                   {"a point no triangle uses", Shown(unused_point, {At(0)})}}) {
    SCOPED_TRACE(what);
    ASSERT_EQ(Export(MeshPart(mesh)), S_OK);
    ExpectConformance();
    std::vector<std::vector<double>> corners;
    const WrittenFile file = Read();
    for (const SdaiAppInstance* point : file.All("CARTESIAN_POINT")) {
      if (point->GetAttr("NAME").Text() == "bounding box corner point")
        corners.push_back(*point->GetAttr("COORDINATES").AsAggregate().Reals());
    }
    EXPECT_THAT(corners, ElementsAre(ElementsAre(0, 0, 0), ElementsAre(1, 1, 0)));
    const ProgramResult read = RunPelorin({"open", folder / "out.stp", "--json", "--validate"});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_EQ(nlohmann::json::parse(read.out)["validation"], "passed");
  }
}

// A face read with the surface that it lies on names it when it is written, and a surface set keeps
// the normals of its points.
TEST_F(TessellationExport, FacesKeepTheirSurfacesAndSurfaceSetsTheirNormals) {
  MeshBody body = UnitCube();
  body.faces[0].surface = MeshSurface{.location = {0, 0, 0}, .axis = {0, 0, -1}};
  body.faces[1].surface = MeshSurface{
      .kind = MeshSurface::Kind::kCylinder, .location = {0, 0, 1}, .axis = {0, 0, 1}, .radius = 2};
  body.faces[2].surface =
      MeshSurface{.kind = MeshSurface::Kind::kCone, .axis = {0, 1, 0}, .semi_angle = 0.5};
  body.faces[3].surface =
      MeshSurface{.kind = MeshSurface::Kind::kSphere, .location = {1, 1, 1}, .radius = 3};
  auto tree = Shown(body, {At(0)});
  MeshBody set = UnitCube();
  set.kind = MeshBodyKind::kSurfaceSet;
  set.faces.resize(2);
  set.faces[0].normals = {{0, 0, -1}};
  set.faces[1].normals.assign(set.faces[1].points.size(), {0, 0, 1});
  tree->bodies.push_back(std::move(set));
  tree->nodes[0].children.push_back(static_cast<std::uint32_t>(tree->nodes.size()));
  tree->nodes.push_back({.body = 1});
  ASSERT_EQ(Export(MeshPart(tree)), S_OK);
  ExpectConformance();

  const WrittenFile file = Read();
  Texts links;
  for (const SdaiAppInstance* face : file.All("TESSELLATED_FACE")) {
    const SdaiAppInstance* link = face->GetAttr("GEOMETRIC_LINK").AsInstance();
    links.push_back(link ? std::string(link->GetInstanceTypeName()) : "$");
  }
  EXPECT_THAT(links, ElementsAre("PLANE", "CYLINDRICAL_SURFACE", "CONICAL_SURFACE",
                                 "SPHERICAL_SURFACE", "$", "$"));
  const std::vector<SdaiAppInstance*> sets = file.All("COMPLEX_TRIANGULATED_SURFACE_SET");
  ASSERT_THAT(sets, SizeIs(1));
  EXPECT_EQ(sets[0]->GetAttr("NORMALS").AsAggregate().size(), 8);

  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  const std::vector<MeshFace>& faces = MeshBack(*back)->bodies.at(0).faces;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(faces.at(i).surface, body.faces[i].surface) << i;
}

TEST_F(TessellationExport, AMeshAskedOfASchemaWithoutMeshesIsToldToNeedAp242) {
  writing.schema = StepEdition::kAp214;
  for (const ShapeExport shape : {ShapeExport::kMeshOnly, ShapeExport::kBoth}) {
    writing.shape = shape;
    journal.messages.clear();
    const VRNDocument_var part = NewPart("box");
    part->content.exact = Box();
    ASSERT_EQ(Export(part), S_OK);
    EXPECT_THAT(Said("MeshNeedsAp242"), ElementsAre(HasSubstr("box")));
    EXPECT_EQ(Read().Count("MANIFOLD_SOLID_BREP"), 1);
  }
  EXPECT_EQ(journal.Worst(), Severity::kWarning);
}

// A solid that its styled item hides, or that lies on a hidden layer, is left out of the mesh by
// the visibility options: what is said is what they leave. With the mesh alone the part has no
// geometry; with both shapes its solid is written, and only the mesh is left out.
TEST(HiddenSolid, LeftOutOfTheMeshIsSaidAsWhatIsLeft) {
  const Scratch folder;
  const auto source = [&](bool on_a_layer) {
    StepBuilder file;
    const BuiltProduct part = file.Product("cube");
    const std::string solid = file.Cube(10);
    file.AddItem(part, solid);
    file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
    if (on_a_layer) {
      file.Add("INVISIBILITY((" +
               file.Add("PRESENTATION_LAYER_ASSIGNMENT('hidden','',(" + solid + "))") + "))");
    } else {
      const std::string style = file.Add("PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)))");
      const std::string styled = file.Add(Concat("STYLED_ITEM('',(", style, "),", solid, ')'));
      file.Add(Concat("MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(", styled, "),",
                      part.context, ')'));
      file.Add("INVISIBILITY((" + styled + "))");
    }
    return folder.Write(on_a_layer ? "layer.stp" : "styled.stp", file.Text());
  };
  const std::string no_geometry =
      "cube is written without geometry: all of it is hidden, and only what is shown was asked "
      "for.";
  const std::string no_mesh =
      "cube is written with its exact shape but without a mesh: all of it is hidden, and only what "
      "is shown was asked for.";
  const std::vector<std::string> shown{"--shown-only", "true"};
  const std::vector<std::string> both{"--shown-only", "true", "--shown-layers-only", "true"};
  const struct {
    bool on_a_layer;
    std::string shape;
    std::vector<std::string> options;
    std::string said;
    int solids;
  } cases[] = {{false, "tessellated", shown, no_geometry, 0},
               {false, "both", shown, no_mesh, 1},
               {true, "tessellated", both, no_geometry, 0},
               {true, "both", both, no_mesh, 1}};
  for (const auto& [on_a_layer, shape, options, said, solids] : cases) {
    SCOPED_TRACE(Concat(on_a_layer ? "on a layer, " : "styled, ", shape));
    const std::string target = folder / "out.stp";
    std::vector<std::string> arguments{"convert", source(on_a_layer), target, "--shape", shape};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult written = RunPelorin(arguments);
    EXPECT_EQ(written.exit_code, 0) << written.err;
    EXPECT_THAT(written.err, HasSubstr(said));
    EXPECT_THAT(written.err, Not(HasSubstr("could not be made")));
    const auto json = nlohmann::json::parse(RunPelorin({"open", target, "--json"}).out);
    EXPECT_EQ(json["totals"]["solids"], solids);
    EXPECT_EQ(json["totals"]["triangles"], 0);
  }
}

std::string TextOf(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A copy of a corpus file, with `after` put after the line that `line` begins.
std::string Amended(const Scratch& folder, const std::string& name, const std::string& line,
                    const std::string& replaced, const std::string& after) {
  std::string text = TextOf(Corpus(name));
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at == std::string::npos) return "";
  text.replace(at, line.size(), replaced);
  text.insert(text.find('\n', at) + 1, after);
  std::string path = folder / name;
  std::ofstream(path) << text;
  return path;
}

TEST(TessellatedCorpus, AFreePointOfAnExactPartStaysOutOfTheMeshesBox) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string source =
      Amended(folder, "cube_hole_ap214.stp", "#143=SHAPE_REPRESENTATION('Part 1',(#144),#219);",
              "#143=SHAPE_REPRESENTATION('Part 1',(#144,#9000),#219);",
              "#9000=CARTESIAN_POINT('free',(500.,500.,500.));\n");
  const std::string target = folder / "meshed.stp";
  const ProgramResult written =
      RunPelorin({"convert", source, target, "--shape", "tessellated", "--validate"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(WrittenFile(target).Count("TESSELLATED_POINT_SET"), 1);
  const ProgramResult read = RunPelorin({"open", target, "--json", "--validate"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(nlohmann::json::parse(read.out)["validation"], "passed");
}

// The solid "Part 3" is hidden.
TEST(TessellatedCorpus, AHiddenBodyStaysHiddenAsAMeshOrIsLeftOut) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string source =
      Amended(folder, "three_bodies_ap214.stp",
              "#1 = MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION( ' ', ( #14,",
              "#1 = MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION( ' ', ( #9002, #14,",
              "#9001 = PRESENTATION_STYLE_ASSIGNMENT( ( NULL_STYLE( .NULL. ) ) );\n"
              "#9002 = STYLED_ITEM( '', ( #9001 ), #164 );\n"
              "#9003 = INVISIBILITY( ( #9002 ) );\n");
  struct Case {
    std::vector<std::string> options;
    size_t meshes;
    Texts hidden;  // the kinds of the items that INVISIBILITY names
  };
  for (const Case& test :
       {Case{{"--shape", "tessellated"}, 3, {"TESSELLATED_SOLID"}},
        Case{{"--shape", "both"}, 3, {"MANIFOLD_SOLID_BREP", "TESSELLATED_SOLID"}},
        Case{{"--shape", "tessellated", "--shown-only", "true"}, 2, {}}}) {
    SCOPED_TRACE(test.options.back());
    const std::string target = folder / "out.stp";
    std::vector<std::string> arguments{"convert", source, target};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    const ProgramResult written = RunPelorin(arguments);
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(Part21Findings(target, "ap242e1"), "");
    const WrittenFile file(target);
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), test.meshes);
    Texts hidden;
    for (const SdaiAppInstance* invisibility : file.All("INVISIBILITY")) {
      for (const SdaiAppInstance* styled : invisibility->GetAttr("INVISIBLE_ITEMS").Instances())
        hidden.emplace_back(styled->GetAttr("ITEM").AsInstance()->GetInstanceTypeName());
    }
    std::ranges::sort(hidden);
    EXPECT_EQ(hidden, test.hidden);
  }
  // As a mesh file, and back.
  const std::string mesh = folder / "three.wvr";
  const std::string back = folder / "back.stp";
  ASSERT_EQ(RunPelorin({"convert", source, mesh}).exit_code, 0);
  ASSERT_EQ(RunPelorin({"convert", mesh, back, "--shape", "tessellated"}).exit_code, 0);
  EXPECT_EQ(WrittenFile(back).Count("INVISIBILITY"), 1);
}

// The bracket of the corpus, written as meshes and read back, as a user would.
TEST(TessellatedBracket, EachPartIsMeshedOnceAndKeepsItsAreaAndColours) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string source = Corpus("bracket_assembly_ap214.stp");
  const double exact_area = 141079.334;  // expected.json
  for (const std::string shape : {"tessellated", "both"}) {
    const std::string target = folder / (shape + ".stp");
    const ProgramResult written =
        RunPelorin({"convert", source, target, "--shape", shape, "--validate"});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(Part21Findings(target, "ap242e1"), "");
    const WrittenFile file(target);
    // plate, nut, rod, l-bracket and bolt
    EXPECT_EQ(file.Count("TESSELLATED_SOLID"), 5);
    EXPECT_EQ(file.Count("COLOUR_RGB") + file.Count("DRAUGHTING_PRE_DEFINED_COLOUR"), 5);

    const ProgramResult read =
        RunPelorin({"open", target, "--json", "--validate", "--prefer-tessellation", "true"});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    const auto json = nlohmann::json::parse(read.out);
    EXPECT_EQ(json["validation"], "passed");
    EXPECT_GT(json["totals"]["triangles"].get<int>(), 0);
    EXPECT_NEAR(json["totals"]["area"].get<double>(), exact_area, exact_area * 0.02);
  }
}

}  // namespace
}  // namespace pelorin

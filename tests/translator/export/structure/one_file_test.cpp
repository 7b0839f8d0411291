/*
 * Exports documents into single files and checks each result from two sides: WrittenFile shows
 * which entities were written, and Reopen() shows what a reader makes of them. The tests cover
 * identity and looks in each schema, shared and hidden components, units and validation measures,
 * faulty input and file names. What "writing" and "settings.validation" hold at the moment of
 * Export decides the output, and the validation level still counts when the file is read back.
 * Messages gather in the journal for the whole test, so a test that judges several exports
 * separately has to clear them in between.
 */
#include "export_fixture.h"
#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/step/tools.h"
#include "support/sketch.h"
#include "translator/export/structure/file_writing.h"
#include "translator/export/structure/styling.h"

namespace pelorin {
namespace {

using namespace ::testing;

// The centres of the four bolts are (5, 10, 15), (55, 10, 15), (-10, 5, 115) and (-10, 55, 115).
constexpr VRNMathPoint kCentreOfBolts{10, 20, 65};
constexpr Colour kRed{1, 0, 0};

// What the file's header entity has to state for each schema. The year also tells the tests which
// schemas belong to the first edition.
struct SchemaCase {
  StepEdition schema;
  std::string protocol;
  int year;
};

void PrintTo(const SchemaCase& test, std::ostream* out) { *out << InfoOf(test.schema).key; }

class EverySchema : public ExportTest, public WithParamInterface<SchemaCase> {};

TEST_P(EverySchema, APartKeepsItsIdentityGeometryAndLooks) {
  const SchemaCase& expected = GetParam();
  writing.schema = expected.schema;
  const VRNDocument_var part = NewPart("P-1");
  ProductProperties& properties = part->RootProduct().Properties();
  // The umlaut and the apostrophe below both need special treatment in a STEP string, where an
  // apostrophe ends the text unless it is doubled.
  properties.name = "Böcklein";
  properties.description = "it's a block";
  properties.definition_id = "design";
  properties.version = "B";
  properties.source = ProductSource::kBought;
  const auto box = Box();
  // The style and the layer refer to the box's one root solid. Box() makes a new part at each
  // call, so these changes do not reach other documents.
  box->presentation.styles = {{box->shape.roots[0], {.surface = SurfaceStyle{kRed}}}};
  box->presentation.layers = {{.name = "7", .items = {box->shape.roots[0]}}};
  part->content.exact = box;
  part->content.user_properties = {{.name = "material", .value = "oak", .type = "string"}};
  ASSERT_EQ(Export(part), S_OK);
  ExpectConformance();

  const WrittenFile file = Read();
  const SdaiAppInstance* protocol = file.All("APPLICATION_PROTOCOL_DEFINITION").at(0);
  EXPECT_EQ(protocol->GetAttr("APPLICATION_INTERPRETED_MODEL_SCHEMA_NAME").Text(),
            expected.protocol);
  EXPECT_EQ(protocol->GetAttr("APPLICATION_PROTOCOL_YEAR").AsInteger(), expected.year);
  // True for kAp203 and kAp203Extended, which both state 1994.
  const bool is_first_edition = expected.year == 1994;
  EXPECT_EQ(file.Count("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT"), is_first_edition ? 4 : 0);
  // The flag converts to a number here: exactly one approval in the first edition, none later.
  EXPECT_EQ(file.Count("APPROVAL"), is_first_edition);
  // The first edition has to end with a warning as its worst message, and the later ones must not.
  EXPECT_EQ(journal.Worst() == Severity::kWarning, is_first_edition);

  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  const ProductProperties& read = back->RootProduct().Properties();
  // FieldsAre goes by the order in which the fields are declared, so a new or moved field in
  // ProductProperties has to be followed here. The last two are not checked.
  EXPECT_THAT(read, FieldsAre("P-1", "Böcklein", "it's a block", "design", "B",
                              ProductSource::kBought, _, _));
  EXPECT_EQ(CountContent(*back).faces, 6);
  EXPECT_NEAR(MeasureContent(*back).volume, kBoxVolume, 1e-6);
  // The checks narrow by schema. Plain AP203 stops before colours and layers, the extended form
  // keeps those but stops before user properties, and the rest must keep everything.
  if (expected.schema == StepEdition::kAp203) return;
  const Presentation& looks = back->content.exact->presentation;
  EXPECT_EQ(looks.styles.at(0).style.MainColour(), kRed);
  EXPECT_EQ(looks.layers.at(0).name, "7");
  if (is_first_edition) return;
  EXPECT_EQ(back->content.user_properties.at(0).value, "oak");
}

// Both editions of AP242 state this name and the same year, so the protocol entity does not tell
// them apart.
constexpr char kAp242[] = "ap242_managed_model_based_3d_engineering";

INSTANTIATE_TEST_SUITE_P(
    Export, EverySchema,
    Values(SchemaCase{StepEdition::kAp203, "config_control_design", 1994},
           SchemaCase{StepEdition::kAp203Extended, "ccd_cla_gvp_ast_asd", 1994},
           SchemaCase{StepEdition::kAp203e2, "configuration_control_3d_design_ed2_mim", 2004},
           SchemaCase{StepEdition::kAp214, "automotive_design", 2001},
           SchemaCase{StepEdition::kAp214e3, "automotive_design", 2010},
           SchemaCase{StepEdition::kAp242, kAp242, 2014},
           SchemaCase{StepEdition::kAp242e2, kAp242, 2014}));

TEST_F(ExportTest, ASharedSubAssemblyIsWrittenOnceAndEveryBoltKeepsItsPlace) {
  settings.validation.level = ValidationSettings::kOn;
  ASSERT_EQ(Export(TwoPairsOfBolts()), S_OK);
  ExpectConformance();

  const WrittenFile file = Read();
  EXPECT_THAT(file.ProductIds(), ElementsAre("rig", "pair", "bolt"));
  // Children come before their parent's own instances: the bolts are placed in the pair before the
  // pair is placed in the rig.
  EXPECT_THAT(file.Each("NEXT_ASSEMBLY_USAGE_OCCURRENCE", "NAME"),
              ElementsAre("bolt.1", "bolt.2", "pair.1", "pair.2"));
  EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 1);
  std::vector<double> volumes;
  for (const SdaiAppInstance* item : file.All("MEASURE_REPRESENTATION_ITEM")) {
    const SdaiPrimitiveH value = item->GetAttr("VALUE_COMPONENT");
    // Measures of other kinds share this entity type, so the volumes are picked out by the type of
    // their value.
    if (value.SelectTypeName() == "VOLUME_MEASURE") volumes.push_back(*value.AsReal());
  }
  // From the root down: 24000 for the rig, 12000 for the pair and 6000 for the bolt.
  EXPECT_THAT(volumes, Pointwise(DoubleNear(1e-6), {4 * kBoxVolume, 2 * kBoxVolume, kBoxVolume}));

  EXPECT_THAT(MeasureContent(*Reopen()).centroid, IsNear(kCentreOfBolts));
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
}

// A box, a hidden box of 1000 mm³, a box of 8000 mm³ on a hidden layer and a curve of 10 mm.
VRNDocument_var PartWithHiddenAndLooseGeometry() {
  geometry::Sketch sketch;
  // Three solids at a distance from one another, so their volumes simply add up: 6000 + 1000 +
  // 8000 = 15000.
  sketch.AddRoot(geometry::Solid{{sketch.AddBox({0, 0, 0}, {10, 20, 30})}});
  const geometry::BodyId hidden =
      sketch.AddRoot(geometry::Solid{{sketch.AddBox({50, 0, 0}, {60, 10, 10})}});
  const geometry::BodyId layered =
      sketch.AddRoot(geometry::Solid{{sketch.AddBox({80, 0, 0}, {100, 20, 20})}});
  // The curve belongs to a set and not to a solid, which makes it loose geometry.
  sketch.AddSet({sketch.AddPolyline({{0, 0, 50}, {10, 0, 50}})});
  auto part = std::make_shared<ExactPart>();
  part->shape = std::move(sketch.shape);
  // One box is hidden itself, the other through its layer. Both ways have to count as hidden.
  part->presentation.hidden = {hidden};
  part->presentation.layers = {{.name = "away", .hidden = true, .items = {layered}}};
  VRNDocument_var document = NewPart("p");
  document->content.exact = part;
  return document;
}

// The part's stated measures, by the names of their items.
std::map<std::string, double> StatedAmounts(const WrittenFile& file) {
  std::map<std::string, double> amounts;
  for (const SdaiAppInstance* item : file.All("MEASURE_REPRESENTATION_ITEM")) {
    // Items of the same name overwrite each other, so this suits a file with one measure of each
    // kind.
    amounts[item->GetAttr("NAME").Text()] = *item->GetAttr("VALUE_COMPONENT").AsReal();
  }
  return amounts;
}

TEST_F(ExportTest, TheInternalVersionLeavesLooseAndThenHiddenGeometryOutOfTheMeasures) {
  settings.validation.level = ValidationSettings::kOn;
  struct Case {
    int version;
    double volume;
    // Empty if the file must not state a length at all.
    std::optional<double> length;
  };
  // Each export starts from all being measured, whatever the one before left out.
  for (const Case& test :
       {Case{2, kBoxVolume, std::nullopt}, Case{1, kBoxVolume + 9000, std::nullopt},
        Case{0, kBoxVolume + 9000, 10.0}}) {
    SCOPED_TRACE(test.version);
    // Version 2 measures the visible box alone, version 1 adds the two hidden ones, and version 0
    // adds the curve too. Version 0 has to stay last, because the file it leaves is the one
    // reopened after the loop.
    writing.internal_version = test.version;
    ASSERT_EQ(Export(PartWithHiddenAndLooseGeometry()), S_OK);
    const auto amounts = StatedAmounts(Read());
    EXPECT_NEAR(amounts.at("volume measure"), test.volume, 1e-6);
    if (test.length) {
      EXPECT_NEAR(amounts.at("curve length measure"), *test.length, 1e-9);
    } else {
      EXPECT_FALSE(amounts.contains("curve length measure"));
    }
  }
  // What is written at version 0 is what a reader measures.
  Reopen();
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
}

TEST_F(ExportTest, AssemblyPropertiesStateTheChildrenAndANotionalCentroid) {
  settings.validation = {.level = ValidationSettings::kOn, .assembly_properties = true};
  writing.unit = OutputUnit::kInch;
  ASSERT_EQ(Export(TwoPairsOfBolts()), S_OK);

  // In the rig, the point (10, 10, 10) in is once left alone and once turned and lifted by 100 mm.
  std::vector<std::vector<double>> centroids;
  const WrittenFile file = Read();
  for (const SdaiAppInstance* point : file.All("CARTESIAN_POINT")) {
    if (point->GetAttr("NAME").Text() != "centre point") continue;
    centroids.push_back(*point->GetAttr("COORDINATES").AsAggregate().Reals());
  }
  // The rig comes first: the mean of (10, 10, 10) and (-10, 10, 10 + 100 / 25.4) is (0, 10, 10 +
  // 50 / 25.4), about 11.97 in z. In the pair the second bolt is shifted by 50 mm, and half of
  // that, about 0.98 in, moves the mean along x. The size of the bolts does not enter.
  EXPECT_THAT(centroids, ElementsAre(Pointwise(DoubleNear(1e-9), {0.0, 10.0, 10 + 50 / 25.4}),
                                     Pointwise(DoubleNear(1e-9), {10 + 25 / 25.4, 10.0, 10.0})));
  Reopen();
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
}

TEST_F(ExportTest, InchesApplyToPlacementsAndToTheUncertainty) {
  writing.unit = OutputUnit::kInch;
  // The scale acts on the uncertainty and leaves the placement alone: 25.4 mm is still written as
  // 1 inch, and the part comes back at 5 + 25.4 = 30.4.
  writing.scale = 2;
  const VRNDocument_var assembly = NewAssembly("a");
  Place(assembly->RootProduct(), NewPart("p"), {.placement = Shifted({25.4, 0, 0})});
  ASSERT_EQ(Export(assembly), S_OK);

  EXPECT_THAT(ReadWholeFile(folder / "out.stp"),
              AllOf(HasSubstr("CARTESIAN_POINT('NONE',(1.,0.,0.))"),
                    HasSubstr("LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4)")));
  const WrittenFile file = Read();
  const SdaiAppInstance* uncertainty = file.All("UNCERTAINTY_MEASURE_WITH_UNIT").at(0);
  // The 0.005 mm are doubled by the scale and converted, which gives about 0.000394 inch.
  EXPECT_DOUBLE_EQ(*uncertainty->GetAttr("VALUE_COMPONENT").AsReal(), 2 * 0.005 / 25.4);
  EXPECT_THAT(MeasureContent(*Reopen()).centroid, IsNear(VRNMathPoint{30.4, 10, 15}));
}

TEST_F(ExportTest, ObliquePlacementsKeepEveryDigitFromOneConversionToTheNext) {
  const VRNDocument_var assembly = NewAssembly("a");
  const VRNDocument_var part = NewPart("p");
  // The counter is a double, so i / 3 and 1 / i keep their fractions. The result is 199 placements
  // whose numbers mostly have no short decimal form.
  for (double i = 1; i < 200; ++i) {
    const auto frame =
        VRNMathTransformation::Frame({i / 3, -i / 7, 1 / i}, {{1, i, -3}}, {{i, 2, 5}});
    Place(assembly->RootProduct(), part, {.name = "p", .placement = frame});
  }
  for (const OutputUnit unit : {OutputUnit::kMillimetre, OutputUnit::kInch}) {
    writing.unit = unit;
    ASSERT_EQ(Export(assembly), S_OK);
    // The file just written is read and exported again. A single digit that changes in normalising
    // an axis or converting a unit makes the two texts differ.
    ASSERT_EQ(Export(Reopen(), "again.stp"), S_OK);
    EXPECT_TRUE(DataOf("again.stp") == DataOf("out.stp"));
  }
}

TEST_F(ExportTest, DifferentProductsOfOneNumberAreToldApart) {
  const VRNDocument_var assembly = NewAssembly("a");
  for (const char* place : {"/a", "/b", "/c"}) {
    // The three bolts are equal in number and geometry, but each is a document of its own, and
    // that makes them different products.
    Place(assembly->RootProduct(), NewPart("Bolt", Concat(place, "/Bolt.VRNPart")));
  }
  for (const char* content : {"x", "y"}) {
    const auto component = New<VRNProduct>(*assembly, "kit");
    Place(*component, NewPart(content));
    assembly->RootProduct().AddInstance(component.get());
  }
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(Read().ProductIds(),
              ElementsAre("a", "Bolt", "Bolt_1", "Bolt_2", "kit", "x", "kit_1", "y"));
  // One message for each number that had to change: Bolt_1, Bolt_2 and kit_1.
  EXPECT_THAT(Said("DuplicatedProduct"), SizeIs(3));
}

TEST_F(ExportTest, APlacementThatIsNotRigidIsReportedAndStillWritten) {
  constexpr double kHuge = std::numeric_limits<double>::infinity();
  const VRNDocument_var assembly = NewAssembly("a");
  const VRNDocument_var part = NewPart("p");
  // All five are instances of one part, so they differ in name and placement alone.
  const auto place = [&](const char* name, const VRNMath3x3Matrix& matrix, double x = 0) {
    Place(assembly->RootProduct(), part, {.name = name, .placement = {matrix, {x, 0, 0}}});
  };
  // The determinants are -1 for the mirrored one, 8 for the one enlarged by 2 and 0 for the flat
  // one. The fourth has a sound matrix but an infinite shift.
  place("mirrored", {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}});
  place("turned and enlarged", {{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}});
  place("flat", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  place("lost", {}, kHuge);
  place("sound", {});
  ASSERT_EQ(Export(assembly), S_OK);
  ExpectConformance();

  // Messages come in the order of placing, and the sound placement has none. The count of five
  // solids below shows that even the flat and the lost instance are written.
  EXPECT_THAT(Said("InvalidPositionOfComponent"),
              ElementsAre(ContainsRegex("^mirrored.*Mirroring"), ContainsRegex("^turned.*Scaling"),
                          StartsWith("flat"), StartsWith("lost")));
  EXPECT_EQ(journal.Worst(), Severity::kDefect);
  EXPECT_EQ(CountContent(*Reopen()).solids, 5);
}

TEST_F(ExportTest, AChildThatCannotBeWrittenIsReported) {
  const VRNDocument_var assembly = NewAssembly("a");
  // An instance without a product, of which just the path is known. The part after it is there but
  // has no number to be written under. Both are left out with a message, and the export still
  // succeeds.
  assembly->RootProduct().AddInstance(nullptr, {.reference_path = "gone.VRNPart"});
  Place(assembly->RootProduct(), NewPart("", "/nameless.VRNPart"));
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(Said("MissingDocument"), SizeIs(1));
  EXPECT_THAT(Said("NoPartNumber"), SizeIs(1));
  ExpectConformance();  // of a root that is left empty
}

TEST_F(ExportTest, GeometryThatTheSchemaCannotHoldIsADefect) {
  writing.schema = StepEdition::kAp214;
  const VRNDocument_var assembly = NewAssembly("a");
  PlaceShape(*assembly, "mesh", NewDocument(kGraphicType, "", "/mesh.wvr"));
  PlaceShape(*assembly, "picture", NewDocument("wrl", "", "/picture.wrl"));
  assembly->RootProduct().AttachShape(NewDocument(kGraphicType, "", "/own.wvr"));
  ASSERT_EQ(Export(assembly), S_OK);
  // The root reports its own mesh after those of its children. A shape of another kind than a mesh
  // gets the other message.
  EXPECT_THAT(Said("MeshNotWritten"), ElementsAre(StartsWith("mesh "), StartsWith("a ")));
  EXPECT_THAT(Said("GeometryNotWritten"), ElementsAre(HasSubstr("picture")));
  EXPECT_EQ(journal.Worst(), Severity::kDefect);
}

TEST_F(ExportTest, AChildIsLeftOutOnlyWhenEveryInstanceOfItsParentHidesIt) {
  const VRNDocument_var assembly = NewAssembly("a");
  const VRNDocument_var part = NewPart("p");
  const auto kit = New<VRNProduct>(*assembly, "kit");
  // Both parts are hidden in the kit itself. Whether they may be left out is decided only together
  // with the flexible instance below, which has children and visibility of its own.
  Place(*kit, part, {.name = "sometimes", .shown = false});
  Place(*kit, part, {.name = "never", .shown = false});
  assembly->RootProduct().AddInstance(kit.get(), {.name = "rigid"});
  VRNProduct& own =
      assembly->RootProduct().AddInstance(kit.get(), {.name = "own", .flexible = true});
  Place(own, part, {.name = "own sometimes"});
  Place(own, part, {.name = "own never", .shown = false});

  writing.shown_only = true;
  ASSERT_EQ(Export(assembly), S_OK);
  // "sometimes" is kept although the kit hides it, because its counterpart in the flexible
  // instance is shown. "never" is hidden in both and goes. The flexible instance differs from the
  // kit, so it is written as a product of its own, kit_1.
  EXPECT_THAT(Read().Each("NEXT_ASSEMBLY_USAGE_OCCURRENCE", "NAME"),
              ElementsAre("sometimes", "rigid", "own sometimes", "own"));
  EXPECT_THAT(Read().ProductIds(), ElementsAre("a", "kit", "p", "kit_1"));

  writing.shown_only = false;
  ASSERT_EQ(Export(assembly), S_OK);
  // The four from above and the two hidden ones that were left out.
  EXPECT_EQ(Read().Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 6);
}

TEST_F(ExportTest, OneRedOccurrenceOfThreeComesBackRedAlone) {
  const VRNDocument_var assembly = NewAssembly("a");
  const VRNDocument_var part = NewPart("p");
  Place(assembly->RootProduct(), part, {.name = "plain"});
  Place(assembly->RootProduct(), part, {.name = "red", .colour = kRed});
  Place(assembly->RootProduct(), part, {.name = "white", .colour = Colour{1, 1, 1}});
  ASSERT_EQ(Export(assembly), S_OK);
  ExpectConformance();

  const VRNDocument_var back = Reopen();
  std::vector<std::optional<Colour>> colours;
  for (const auto& child : back->RootProduct().GetChildren()) {
    colours.push_back(child->GetOccurrence().colour);
  }
  // White comes back as no colour at all.
  EXPECT_THAT(colours, ElementsAre(std::nullopt, kRed, std::nullopt));
  const VRNDocument* part_back = back->RootProduct().GetChildren()[0]->GetShapeDocument();
  // The red must stay with its occurrence. Put on the shared part, it would colour all three.
  EXPECT_THAT(part_back->content.exact->presentation.styles, IsEmpty());
}

// No export enters a hidden occurrence of a part in its tables, so this one is made by hand.
TEST_F(ExportTest, AHiddenOccurrenceMakesItsSolidsInvisible) {
  const VRNDocument_var assembly = NewAssembly("a");
  SdaiRepo repository("REPO");
  OutputModel file(repository, assembly->RootProduct(), FileRoot::kAssembly);
  SdaiModel& model = file.Model();
  // The part's representation is empty. Its solids sit in a second representation linked to it, so
  // the styling has to follow the relationship from REP_1 to REP_2 to find them.
  VRNAsmStpProd part{
      .instances = file.AddProduct(NewPart("p")->RootProduct(), "p", ShapeLocation::kInternal)};
  const SdaiBuilder brep = Make(model, "ADVANCED_BREP_SHAPE_REPRESENTATION")
                               .Add("ITEMS", Make(model, "MANIFOLD_SOLID_BREP"))
                               .Add("ITEMS", Make(model, "MANIFOLD_SOLID_BREP"));
  Make(model, "SHAPE_REPRESENTATION_RELATIONSHIP")
      .Set("REP_1", part.instances.representation)
      .Set("REP_2", brep);

  GenerateInstanceStyling(file,
                          {{.child = &part,
                            .instances = WriteOccurrence(model, {}, file.Root(), part.instances),
                            .colour = kRed,
                            .is_visible = false}});
  // The occurrence is both red and hidden. Over its two solids that makes four styled items and
  // two entries of invisibility.
  EXPECT_THAT(model.GetEntityExtent("STYLED_ITEM"), SizeIs(4));
  EXPECT_THAT(model.GetEntityExtent("INVISIBILITY"), SizeIs(2));
}

TEST_F(ExportTest, GeometricalSetsBecomeShapeAspectsOfTheRealFaces) {
  const auto box = Box();
  // The depth gives the nesting: "sides" and "empty" lie inside "outer". The last set is of a kind
  // that is not written.
  box->sets = {
      {.name = "outer", .kind = "OGS"},
      {.name = "sides", .elements = {geometry::FaceId{0}, geometry::FaceId{3}}, .depth = 1},
      {.name = "empty", .depth = 1},
      {.name = "other", .kind = "Body"}};
  const VRNDocument_var part = NewPart("p");
  part->content.exact = box;
  ASSERT_EQ(Export(part), S_OK);
  ExpectConformance();

  const WrittenFile file = Read();
  EXPECT_THAT(file.Each("SHAPE_ASPECT", "NAME"), ElementsAre("sides", "empty", "outer"));
  // One relationship for each of the two inner sets, both named after the set around them.
  EXPECT_THAT(file.Each("SHAPE_ASPECT_RELATIONSHIP", "NAME"),
              ElementsAre("outer Relationship", "outer Relationship"));
  std::map<std::string, SdaiPrimitiveH> items;
  for (const SdaiAppInstance* shape : file.All("SHAPE_REPRESENTATION")) {
    items[shape->GetAttr("NAME").Text()] = shape->GetAttr("ITEMS");
  }
  const auto faces = file.All("ADVANCED_FACE");
  ASSERT_THAT(faces, SizeIs(6));
  // Face ids count from 0 in the order in which the faces stand in the file.
  EXPECT_EQ(items["sides"][0].AsInstance(), faces[0]);
  EXPECT_EQ(items["sides"][1].AsInstance(), faces[3]);
  // A set without faces still needs an item, and all such sets of the part share one.
  EXPECT_EQ(items["empty"][0].AsInstance(), items["outer"][0].AsInstance());
}

TEST_F(ExportTest, FortyLevelsThatEachUseTheNextTwiceStaySmall) {
  settings.validation.level = ValidationSettings::kOn;
  writing.shown_only = true;
  for (const bool flexible : {false}) {
    VRNDocument_var level = NewPart("leaf");
    for (int depth = 0; depth < 40; ++depth) {
      const VRNDocument_var above = NewAssembly(Concat("level", depth));
      // Both instances place the same document, so the leaf has 2^40 occurrences in the end.
      // Visibility and validation, both switched on above, must be worked out product by product
      // to finish at all.
      for (int i = 0; i < 2; ++i) Place(above->RootProduct(), level, {.flexible = flexible});
      level = above;
    }
    ASSERT_EQ(Export(level), S_OK);
    // Forty assemblies and the leaf make 41.
    EXPECT_EQ(Read().Count("PRODUCT"), flexible ? 81 : 41);
  }
}

TEST_F(ExportTest, EveryFailureIsAnErrorAndLeavesNothingBehind) {
  const VRNDocument_var part = NewPart("p");
  const auto expect_failure = [&](const VRNDocument_var& document, const std::string& name) {
    // Without this, the error of the call before would satisfy the check below.
    journal.messages.clear();
    EXPECT_EQ(Export(document, name), E_FAIL) << name;
    EXPECT_EQ(journal.Worst(), Severity::kError) << name;
  };
  expect_failure(nullptr, "none.stp");
  expect_failure(part, "");
  expect_failure(NewDocument("wrl", "", "/picture.wrl"), "picture.stp");
  expect_failure(part, "no/such/folder.stp");
  expect_failure(part, "no/such/folder.stpZ");
  EXPECT_THAT(folder.Files(), IsEmpty());
  // The same part exports well afterwards, so the failures left no state behind that stops the
  // next export.
  EXPECT_EQ(Export(part), S_OK);
}

TEST_F(ExportTest, CompressionChangesOnlyTheExtensionAndSparesTheTemporaryFolder) {
  // The folder's name ends in ".stp" as well, so a change of extension must touch the last part of
  // the path alone.
  folder.Write("a.stp/Gear", "the user's");
  // Temporary files now go to the folder where the user's "Gear" lies. An intermediate file named
  // after the target without its extension would overwrite it.
  const ScopedVariable temporary("VRNTemp", folder / "a.stp");
  // Turned on by hand, because Export does this itself only for a name that ends in "Z". Here the
  // given name ends in ".stp" and the export has to change it.
  VRNStepTools::ActiveSTEPCompress();
  ASSERT_EQ(Export(NewPart("p"), "a.stp/Gear.stp"), S_OK);
  EXPECT_THAT(folder.Files(), ElementsAre("a.stp/Gear", "a.stp/Gear.stpZ"));
  EXPECT_EQ(ReadWholeFile(folder / "a.stp/Gear"), "the user's");
  EXPECT_EQ(CountContent(*Reopen("a.stp/Gear.stpZ")).solids, 1);
}

TEST_F(ExportTest, AnOddFileNameIsKeptAndABetterOneOffered) {
  // These two checks run before a table is set. The first name gets a correction, with "_" for the
  // colon and the quote, and the second gets none.
  EXPECT_EQ(CheckAndCorrectSaveName("/d/a:b\".stp"), "/d/a_b_.stp");
  EXPECT_EQ(CheckAndCorrectSaveName("/d/why?.stp"), std::nullopt);
  // The table turns ":" into "-" and drops "?", so "why?:.stp" leads to the offer "why-.stp". The
  // file is still written under the name that was asked for. The table lies in the same folder,
  // hence Contains below and not the full list.
  writing.conversion_table = folder.Write("table.txt", ": -\n?\n");
  ASSERT_EQ(Export(NewPart("p"), "why?:.stp"), S_OK);
  EXPECT_THAT(folder.Files(), Contains("why?:.stp"));
  EXPECT_THAT(Said("OddFileName"), ElementsAre(HasSubstr("/why-.stp")));
}

}  // namespace
}  // namespace pelorin

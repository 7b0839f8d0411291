// The product structure of one file: sharing, names, placements, and what damage does to it.
#include <gmock/gmock.h>

#include <functional>
#include <numbers>
#include <set>

#include "host/base/files.h"
#include "host/document/exact_part.h"
#include "host/exchange/progress.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

// Representations by name, each with the items that it lists.
using Representations = std::vector<std::pair<std::string, std::vector<std::string>>>;

// States each representation as a property of that kind of the owner, in the context given.
void StateEach(StepBuilder& file, std::string_view kind, const std::string& owner,
               const std::string& context, const Representations& representations) {
  // Each pass adds the items first, because the representation refers to them by the labels that
  // Add returns. An empty list of items yields "()", a representation that states nothing, which
  // several tests below rely on.
  for (const auto& [name, items] : representations) {
    std::string labels;
    for (const std::string& item : items) labels += (labels.empty() ? "" : ",") + file.Add(item);
    // Each representation gets a property of its own, so a name listed twice gives two separate
    // statements about the same owner.
    const std::string property =
        file.Add(Concat("PROPERTY_DEFINITION('", kind, "','',", owner, ')'));
    const std::string values =
        file.Add(Concat("REPRESENTATION('", name, "',(", labels, "),", context, ')'));
    file.Add(Concat("PROPERTY_DEFINITION_REPRESENTATION(", property, ',', values, ')'));
  }
}

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Unit = StepBuilder::Unit;

constexpr VRNMathVector kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

MATCHER_P(IsNear, point, "") {
  *result_listener << arg.x << ' ' << arg.y << ' ' << arg.z;
  // The same tolerance serves points in millimetres and unit directions.
  return Distance(arg, point) < 1e-7;
}

// The reference points into the imported document, so it lasts no longer than the Imported. A
// caller that passes a temporary must copy the placement within the same expression.
const VRNMathTransformation& FirstPlacement(const Imported& imported) {
  return imported.Instance({0}).GetOccurrence().placement;
}

// Each level uses the next one that many times.
StepBuilder Nested(int levels, int uses) {
  // Levels are built from the bottom up: level0 holds the cube and the highest number is the root.
  // Nested(2, 2) gives level1(level0(cube,cube),level0(cube,cube)). The file holds levels + 1
  // products, while the solids number uses to the power of levels.
  StepBuilder file;
  BuiltProduct child = file.Part("cube");
  for (int level = 0; level < levels; ++level) {
    const BuiltProduct parent = file.Product(Concat("level", level));
    for (int use = 0; use < uses; ++use) file.Place(parent, child);
    child = parent;
  }
  return file;
}

TEST(Structure, SharedProductsAreBuiltOnce) {
  const Imported imported(Nested(2, 2));
  EXPECT_EQ(imported.Tree(), "level1(level0(cube,cube),level0(cube,cube))");
  EXPECT_EQ(imported.Instance({0}).GetReferenceProduct(),
            imported.Instance({1}).GetReferenceProduct());
  // The two cubes compared here hang under different occurrences of level0 and at different
  // positions in it, and still share one shape document.
  EXPECT_EQ(imported.Instance({0, 0}).GetShapeDocument(),
            imported.Instance({1, 1}).GetShapeDocument());
  EXPECT_THAT(imported.Said(), IsEmpty());

  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  // Forty levels used twice each make 2^40 solids, about 1.1e12, from 41 products. Neither the
  // import nor the count can finish if it walks each occurrence, so both have to work once for
  // each product. The 64-bit operand is needed because the shift would overflow an int.
  EXPECT_EQ(Imported(Nested(40, 2)).Solids(), std::uint64_t{1} << 40);
}

TEST(Structure, SubAssembliesGetDocumentsOnlyOnRequest) {
  TestSettings settings;
  for (const bool own_documents : {false, true}) {
    settings.step.reading.sub_assembly_documents = own_documents;
    const Imported imported(Nested(2, 1));
    // A sub-assembly's product is the root of a document when it has one of its own, and otherwise
    // lives within the document of its father.
    EXPECT_EQ(imported.Instance({0}).GetReferenceProduct()->IsRoot(), own_documents);
  }
}

TEST(Structure, TooDeepAnAssemblyIsRefused) {
  // The limit itself is still accepted: kMaxAssemblyDepth levels above the cube are read, and one
  // more is refused below.
  EXPECT_EQ(Imported(Nested(kMaxAssemblyDepth, 1)).Solids(), 1);
  // The first count is one past the limit, and the second is far past it. Both must end in the
  // same single message and no document.
  for (const int levels : {kMaxAssemblyDepth + 1, 10000}) {
    const Imported imported(Nested(levels, 1));
    EXPECT_FALSE(imported.document);
    EXPECT_THAT(imported.Said(), ElementsAre("AssemblyTooDeep"));
  }
}

TEST(Structure, DepthCountsAlsoThroughProductsThatWereBuiltEarlier) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  BuiltProduct child = file.Part("cube");
  for (int level = 0; level < kMaxAssemblyDepth; ++level) {
    const BuiltProduct parent = file.Product(Concat("level", level));
    file.Place(parent, child);
    // The assignment in the argument makes this level the child of the next one, while the level
    // is also placed directly in top. Each level is therefore already built, at a shallow place,
    // when the next level uses it. The longest path, from top through all levels, has
    // kMaxAssemblyDepth + 1 of them above the cube, and is found only if the depth below a
    // finished product is remembered.
    file.Place(top, child = parent);
  }
  EXPECT_THAT(Imported(file).Said(), ElementsAre("AssemblyTooDeep"));
}

TEST(Structure, IdentificationAndOccurrenceTextsArrive) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), bolt = file.Part("bolt");
  // The two edits belong together: the source is added as a last parameter, and the entity's name
  // is then extended to the subtype that has that parameter.
  file.Edit(bolt.formation, ")", ",.BOUGHT.)");
  file.Edit(bolt.formation, "(", "_WITH_SPECIFIED_SOURCE(");
  file.Place(top, bolt, {.name = "bolt.1"});
  // A name of blanks counts as no name, so the occurrence falls back on another of its texts, seen
  // below as "usage".
  file.Place(top, bolt, {.name = " "});
  const Imported imported(file);

  const ProductProperties& p = imported.Instance({0}).Properties();
  EXPECT_EQ(std::tie(p.part_number, p.name, p.description, p.definition_id, p.version),
            std::make_tuple("bolt", "name", "description", "design", "version"));
  EXPECT_EQ(p.source, ProductSource::kBought);
  // The root's formation was left in its plain form, which states no source.
  EXPECT_EQ(imported.Instance({}).Properties().source, ProductSource::kUnknown);
  EXPECT_EQ(imported.Instance({0}).GetOccurrence().name, "bolt.1");
  EXPECT_EQ(imported.Instance({0}).GetOccurrence().description, "about");
  EXPECT_EQ(imported.Instance({1}).GetOccurrence().name, "usage");
}

TEST(Structure, SeveralRootsDuplicatesOwnGeometryAndDocuments) {
  StepBuilder file;
  const BuiltProduct x = file.Product("X");
  // X gets two solids of its own, one listed directly and one through a related representation. As
  // an assembly it cannot keep them itself, so they move into an additional child.
  file.AddItem(x, file.Cube());
  file.Relate(x, file.Cube());
  file.Place(x, file.Part("ID"));
  file.Place(x, file.Part("ID"));
  file.Place(x, file.Part("X_1"));
  // This third part numbered ID is placed nowhere and so is a second root beside X. With more than
  // one root, a product Assy_Root is made to hold them.
  file.Part("ID");
  // A product in the category "document" describes no component: "manual" is missing from the tree
  // although nothing places it.
  file.Add("PRODUCT_RELATED_PRODUCT_CATEGORY('document',$,(" + file.Product("manual").product +
           "))");
  const Imported imported(file);

  // The repeated ID is made distinct across the whole file, giving ID_Duplicate_1 under X and
  // ID_Duplicate_2 beside it. The child for X's own geometry would be X_1, but a part of that
  // number exists, so it becomes X_01.
  EXPECT_EQ(imported.Tree(), "Assy_Root(X(ID,ID_Duplicate_1,X_1,X_01),ID_Duplicate_2)");
  EXPECT_EQ(imported.Instance({0}).GetOccurrence().name, "X.1");
  EXPECT_EQ(imported.Instance({0, 3}).GetOccurrence().name, "X_1.1");
  // Two solids of X itself, three placed parts and the part that stands alone make six.
  EXPECT_EQ(imported.Solids(), 6);
  EXPECT_THAT(imported.Said(), ElementsAre("DuplicatedProduct"));
}

TEST(Structure, DefinitionsOfOneFormationAreOneProduct) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), bolt = file.Part("bolt");
  const BuiltProduct other_view = file.Product("unused");
  // The second definition is turned to the bolt's formation, so one formation now has two
  // definitions. The product "unused" that it came from must not turn up as a root.
  file.Edit(other_view.definition, other_view.formation, bolt.formation);
  file.Place(top, bolt, {.in_parent = file.Frame({5, 0, 0}), .swap_representations = true});
  const Imported imported(file);
  EXPECT_EQ(imported.Tree(), "top(bolt)");
  // The representations were listed in reverse order, and the child still lies at +5 along x and
  // not at -5: the direction comes from which product each representation belongs to.
  EXPECT_THAT(FirstPlacement(imported).GetVector(), IsNear(kX * 5));
}

TEST(Structure, EveryRelatedRepresentationIsKept) {
  StepBuilder file;
  const BuiltProduct part = file.Product("part");
  // Eleven related representations and the solid added directly to the part's own representation
  // give the twelve solids expected below.
  for (int i = 0; i < 11; ++i) file.Relate(part, file.Cube());
  file.AddItem(part, file.Cube());
  file.Place(file.Product("top"), part);
  const Imported imported(file);
  EXPECT_EQ(imported.Solids(), 12);
  EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.SimpleMsg"),
              ElementsAre(HasSubstr("pointing directly to geometry : " + part.representation)));
}

// The used representation holds a solid itself, so it comes after those of the search.
TEST(Structure, RepresentationsOfOneShapeComeFromAfterTheUsedOneAndThenFromBefore) {
  StepBuilder file;
  BuiltProduct part = file.Product("part");
  const std::string first = file.Cube(10);
  file.AddItem(part, first);
  const auto add_shape = [&](const std::string& solid) {
    const std::string representation =
        file.Add(Concat("SHAPE_REPRESENTATION('',(", solid, "),", file.Context(), ')'));
    file.Add(Concat("SHAPE_DEFINITION_REPRESENTATION(", part.shape, ',', representation, ')'));
    return representation;
  };
  const std::string used = file.Cube(20);
  // Changing the builder's record makes Place refer to this second representation. The first one
  // stays attached to the shape, so the one in use has a neighbour before it and one after it.
  part.representation = add_shape(used);
  const std::string third = file.Cube(30);
  add_shape(third);
  file.Place(file.Product("top"), part);

  const Imported imported(file);
  const geometry::Shape& shape = imported.Instance({0}).GetShapeDocument()->content.exact->shape;
  std::vector<std::string> solids;
  for (const geometry::BodyId body : shape.roots)
    solids.push_back(Concat('#', shape[body].label.source));
  // The search starts after the used representation, which gives the third, and wraps round to the
  // first. The used one holds its solid directly and so comes last.
  EXPECT_THAT(solids, ElementsAre(third, first, used));
}

TEST(Structure, ADraughtingModelAloneMakesNoChild) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Part("cube"));
  // The model lists the top's origin and shares its context, but it places nothing. It must
  // neither be taken for geometry that needs a child of its own nor be reported.
  file.Add(Concat("DRAUGHTING_MODEL('',(", top.origin, "),", top.context, ')'));
  const Imported imported(file);
  EXPECT_EQ(imported.Tree(), "top(cube)");
  EXPECT_THAT(imported.Said(), IsEmpty());
}

TEST(Structure, AChildThatIsAlsoMappedArrivesOnce) {
  StepBuilder file;
  const BuiltProduct top = file.Part("top"), cube = file.Part("cube");
  file.Place(top, cube);
  file.Map(top, cube);
  const Imported imported(file);
  // The cube is related to top by an occurrence and by a mapped item, which count as one
  // placement. The other child, top_1, holds the solid that top has itself.
  EXPECT_EQ(imported.Tree(), "top(cube,top_1)");
  EXPECT_EQ(imported.Solids(), 2);
}

TEST(Structure, StorageNamesAreSafeAndDistinct) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  // The ids try a path that leads out of the folder, two names that differ in case alone, and no
  // name at all.
  for (const char* id : {"../x", "a", "A", ""}) file.Place(top, file.Part(id));
  const Imported imported(file);
  const PathParts root = VRNSplitPath(imported.document->StorageName());
  // The root's document is named after the file that was read, not after the part number "top".
  EXPECT_EQ(root.FileName(), "model.VRNProduct");
  std::set<std::string> names;
  for (const VRNIProduct_var& child : imported.Instance({}).GetChildren()) {
    const PathParts part = VRNSplitPath(child->GetShapeDocument()->StorageName());
    EXPECT_EQ(part.directory, root.directory);
    // Names are compared in lower case because a file system that ignores case would store "a" and
    // "A" as one file.
    names.insert(ToLower(part.name));
  }
  EXPECT_EQ(names.size(), 4);
}

TEST(Structure, AnInterruptedImportGivesNoDocument) {
  struct InterruptsAtFirstPart : Journal {
    void ShowProgress(std::string_view, int done, int, std::string_view) override {
      most_done = done;
      // The interruption is raised from within the progress call, while the import is running, as
      // a user's would be.
      if (done == 1) VRNDisplayAdvController::SetInterrupted(true);
    }
    int most_done = 0;
  };
  const Scratch folder;
  const std::string path = folder.Write("a.stp", Nested(1, 5).Text());
  InterruptsAtFirstPart journal;
  EXPECT_FALSE(OpenFile(path));
  // The flag is static and outlives the import, so it has to be cleared before another test
  // imports anything.
  VRNDisplayAdvController::SetInterrupted(false);
  // The last count reported is still the one that raised the interruption: no further item was
  // counted after it.
  EXPECT_EQ(journal.most_done, 1);
}

TEST(Placement, RotatedChildOffItsOriginIsPlacedByItsFrame) {
  // The two bits give the four combinations of swapping the representations and swapping the
  // items. Each describes the same placement and must give the same result.
  for (const int swaps : {0, 1, 2, 3}) {
    StepBuilder file;
    const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
    file.Place(top, cube,
               {.in_parent = file.Frame({10, 0, 0}, kZ, kY),
                .in_child = file.Frame({1, 0, 0}, kZ, kX),
                .swap_representations = (swaps & 1) != 0,
                .swap_items = (swaps & 2) != 0});
    const Imported imported(file);
    // The placement takes the child's frame onto the parent's. The parent's frame has its x
    // direction along y, a quarter turn about z, which carries the child's origin (1, 0, 0) to (0,
    // 1, 0). The translation is (10, 0, 0) - (0, 1, 0) = (10, -1, 0).
    EXPECT_THAT(FirstPlacement(imported).GetVector(), IsNear(VRNMathVector{10, -1, 0})) << swaps;
    EXPECT_THAT(FirstPlacement(imported).GetMatrix() * kX, IsNear(kY)) << swaps;
    EXPECT_THAT(imported.Said(), IsEmpty());
  }
}

// An SI unit whose prefix or name the file gives as an item that the schema lacks is no unit; a
// prefix left out is none.
TEST(Units, AnUnreadablePrefixIsNoUnitAndMillimetresAreAssumed) {
  struct Case {
    std::string unit;
    // In millimetres the side is 10, which gives 1e3. In centimetres it is 100 mm, which gives
    // 1e6, and in metres 10000 mm, which gives 1e12.
    double volume;  // of a cube of side 10
    bool assumed;
  };
  // A prefix of another kind than an item cannot be read either, and is not taken for none.
  for (const Case& c :
       {Case{".MILLIX.,.METRE.", 1e3, true}, Case{"$,.METREX.", 1e3, true},
        Case{"'MILLI',.METRE.", 1e3, true}, Case{"3,.METRE.", 1e3, true},
        Case{"1.E-03,.METRE.", 1e3, true}, Case{"#1,.METRE.", 1e3, true},
        Case{".T.,.METRE.", 1e3, true}, Case{"$,'METRE'", 1e3, true}, Case{"*,.METRE.", 1e3, true},
        Case{".CENTI.,.METRE.", 1e6, false}, Case{"$,.METRE.", 1e12, false}}) {
    SCOPED_TRACE(c.unit);
    StepBuilder file;
    file.Part("cube", 10);
    // The millimetre that every context of the file assigns.
    file.Edit("#4", ".MILLI.,.METRE.", c.unit);
    const Imported imported(file);
    // The tolerance is relative because the expected volumes span nine powers of ten.
    EXPECT_NEAR(MeasureContent(*imported.document).volume, c.volume, c.volume * 1e-9);
    EXPECT_EQ(std::ranges::count(imported.Said(), "NoLengthUnit") > 0, c.assumed);
  }
}

// A conversion factor that is no number makes its unit one that cannot be read, as a prefix does.
TEST(Units, AConversionFactorThatIsNoNumberIsNoUnitAndMillimetresAreAssumed) {
  // Ten inches are 254 mm, and 254 cubed is 16387064 mm3. The cases that cannot be read give 10
  // cubed instead, the same numbers taken as millimetres.
  const double inch_cube = std::pow(10 * 25.4, 3);
  const std::pair<std::string, double> cases[] = {
      {"LENGTH_MEASURE(25.4)", inch_cube},
      {"25.4", inch_cube},
      {"LENGTH_MEASURE('25.4')", 1e3},
      {"'25.4'", 1e3},
      {"LENGTH_MEASURE(.T.)", 1e3},
      {"LENGTH_MEASURE(#1)", 1e3},
      {"#1", 1e3},
      {"*", 1e3},
  };
  for (const auto& [factor, volume] : cases) {
    SCOPED_TRACE(factor);
    StepBuilder file;
    file.Part("cube", 10, Unit::kInch);
    const std::string text = file.Text();
    // The search finds the instance by its text and then goes back to the nearest '#', where its
    // label begins. The label runs up to the '=' sign and is what Edit needs to change this one
    // instance.
    const size_t at = text.rfind('#', text.find("=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4)"));
    file.Edit(text.substr(at, text.find('=', at) - at), "LENGTH_MEASURE(25.4)", factor);
    const Imported imported(file);
    EXPECT_NEAR(MeasureContent(*imported.document).volume, volume, volume * 1e-9);
    // The expected volume doubles as the mark of an assumed unit. Comparing exactly is sound here,
    // since the value is the literal from the table and not a measured one.
    EXPECT_EQ(std::ranges::count(imported.Said(), "NoLengthUnit") > 0, volume == 1e3);
  }
}

// An angle unit that cannot be read is the degree or the radian that its name gives, else the
// radian, and is said to be assumed. A quarter of a circle of radius 10 runs for 15.708 mm; trimmed
// at 90 radians in place of 90 degrees, it runs for 20.354 mm.
TEST(Units, AnAngleUnitThatCannotBeReadIsTakenByItsNameAndSaid) {
  constexpr double kQuarter = 5 * std::numbers::pi;
  // Ninety radians are 14 full turns and about 2.0354 radians more. On a radius of 10 the
  // remainder is an arc of about 20.354 mm.
  constexpr double kNinetyRadians = 10 * (90 - 14 * 2 * std::numbers::pi);
  // FACTOR is the measure that defines a conversion-based unit, in RADIAN.
  const auto converted = [](const std::string& name, const std::string& value) {
    return Concat("(CONVERSION_BASED_UNIT('", name,
                  "',FACTOR)NAMED_UNIT(NONE)PLANE_ANGLE_UNIT()):", "PLANE_ANGLE_MEASURE_WITH_UNIT(",
                  value, ",RADIAN)");
  };
  const std::vector<std::string> by_name = {"AngleUnitByName"};
  const std::vector<std::string> by_name_after_attribute = {"ReadWarning", "AngleUnitByName"};
  struct Case {
    std::string unit;  // then, after a colon, FACTOR
    double trim;
    double length;
    std::vector<std::string> said;
  };
  // Each trim is chosen so that the unit expected makes it a quarter circle. For readable
  // milliradians, 500 pi is 1570.8 mrad or 1.5708 rad; when that prefix cannot be read, the trim
  // is 1.5708 itself, taken as radians. GRAD names neither a degree nor a radian, so its 90 is
  // taken as radians and the longer arc results.
  const Case cases[] = {
      {converted("DEGREE", "PLANE_ANGLE_MEASURE(0.0174532925199433)"), 90, kQuarter, {}},
      {converted("DEGREE", "PLANE_ANGLE_MEASURE(0.)"), 90, kQuarter, by_name},
      {converted("DEGREE", "PLANE_ANGLE_MEASURE('0.0174532925199433')"), 90, kQuarter, by_name},
      {converted("degrees", "PLANE_ANGLE_MEASURE(.T.)"), 90, kQuarter, by_name},
      {converted("DEGREE", "PLANE_ANGLE_MEASURE(RADIAN)"), 90, kQuarter, by_name},
      {converted("DEGREE", "PLANE_ANGLE_MEASURE(-0.0174532925199433)"), 90, kQuarter, by_name},
      {"(CONVERSION_BASED_UNIT('DEGREE',$)NAMED_UNIT(NONE)PLANE_ANGLE_UNIT()):", 90, kQuarter,
       by_name_after_attribute},
      {converted("GRAD", "PLANE_ANGLE_MEASURE(0.)"), 90, kNinetyRadians, {"NoAngleUnit"}},
      {"(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT('MILLI',.RADIAN.)):", kQuarter / 10, kQuarter,
       by_name_after_attribute},
      {"(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT(.MILLI.,.RADIAN.)):", kQuarter * 100, kQuarter, {}},
      {"(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.DEGREE.)):", 90, kQuarter,
       by_name_after_attribute},
      {converted(" degree ", "PLANE_ANGLE_MEASURE(0.)"), 90, kQuarter, by_name},
      // Short of a parameter, it has no name that can be read.
      {"CONVERSION_BASED_UNIT('DEGREE',FACTOR):PLANE_ANGLE_MEASURE_WITH_UNIT("
       "PLANE_ANGLE_MEASURE(0.0174532925199433),RADIAN)",
       90,
       kNinetyRadians,
       {"ReadWarning", "NoAngleUnit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    StepBuilder file;
    const BuiltProduct part = file.Product("arc");
    const std::string radian = file.Add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    const std::string none = file.Add("DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.)");
    const size_t colon = c.unit.find(':');
    // Words are replaced in the half where they stand for labels. The first half keeps .RADIAN.,
    // which is an item of an SI unit there, because RADIAN is replaced in the second half alone.
    std::string unit = ReplaceAll(c.unit.substr(0, colon), "NONE", none);
    // Units that are no conversion have nothing after the colon, and no measure is added for them.
    if (colon + 1 < c.unit.size()) {
      // The measure is added before the unit is completed, since the unit refers to it by the
      // label returned here.
      const std::string factor = file.Add(ReplaceAll(c.unit.substr(colon + 1), "RADIAN", radian));
      unit = ReplaceAll(unit, "FACTOR", factor);
    }
    // The context's angle unit is the instance ahead of it.
    const std::string angle = Concat('#', std::stoi(part.context.substr(1)) - 1);
    // The radian added above has the same text as the context's own unit. Editing by label changes
    // the unit that the context uses and leaves the other as the radian for the conversion.
    file.Edit(angle, "(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))", unit);
    const std::string circle = file.Add("CIRCLE(''," + part.origin + ",10.)");
    const std::string arc =
        file.Add(Concat("TRIMMED_CURVE('',", circle, ",(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(",
                        FormatFixed(c.trim, 12), ")),.T.,.PARAMETER.)"));
    file.AddItem(part, file.Add("GEOMETRIC_CURVE_SET('',(" + arc + "))"));
    const Imported imported(file);
    EXPECT_NEAR(imported.document->content.exact->Measured().length, c.length, 1e-6);
    // The messages are compared as a whole and in order, so a warning about the unreadable
    // attribute must come before the one about the unit assumed.
    EXPECT_EQ(imported.Said(), c.said);
  }
}

// The bounds of a face are a set: one that the file lists again is the same bound, not another
// loop on top of it, however often it is listed.
TEST(BadGeometry, ABoundListedAgainIsTheSameBound) {
  // A bound listed once is the plain case that the repeats must match.
  for (const int times : {1, 2, 500}) {
    SCOPED_TRACE(times);
    StepBuilder file;
    file.Part("cube", 10);
    const std::string text = file.Text();
    const size_t face = text.find("=FACE_SURFACE('',(#");
    const size_t label = text.rfind('#', face);
    // The text searched for has 19 characters and ends in '#', so 18 characters on is the first
    // bound's label. The list is then cut at its closing bracket.
    const size_t bound = face + 18;
    const std::string listed = text.substr(bound, text.find(')', bound) - bound);
    std::string again = listed;
    // For times = 2 and a bound #30, the list "(#30)" becomes "(#30,#30)".
    for (int i = 1; i < times; ++i) again += ',' + listed;
    file.Edit(text.substr(label, face - label), "(" + listed + ")", "(" + again + ")");
    const Imported imported(file);
    const MassProperties mass = MeasureContent(*imported.document);
    // A cube of side 10 has a volume of 1000 and an area of 6 * 100 = 600. Both are checked, since
    // a second loop on one face would first show in that face's area.
    EXPECT_NEAR(mass.volume, 1000, 1e-6);
    EXPECT_NEAR(mass.area, 600, 1e-6);
  }
}

// The number of children is read as every stated count is: one that is no whole number in range
// is stated all the same, fails, and is said to be what it is. A count that is stated twice is
// compared each time.
TEST(AssemblyValidation, AStatedChildCountThatIsNoCountFailsAndSaysWhy) {
  const auto integer = [](const std::string& value) {
    return "INTEGER_REPRESENTATION_ITEM('number of children'," + value + ")";
  };
  // A real such as 2. is accepted because its value is whole. 1.9999999 is not rounded to 2, and
  // 3.E9 is whole but too large for a count. In the last case the two statements are of different
  // kinds and are compared all the same.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{integer("2")}, "2 found, 2 stated"},
      {{integer("2.")}, "2 found, 2 stated"},
      {{integer("0")}, "2 found, 0 stated"},
      {{integer("'two'")}, "2 found, the stated count is not a number"},
      {{integer("$")}, "2 found, the stated count is not a number"},
      {{integer("2.5")}, "2 found, the stated count is not a whole number"},
      {{integer("1.9999999")}, "2 found, the stated count is not a whole number"},
      {{integer("3.E9")}, "2 found, the stated count is a number out of range"},
      {{"REAL_REPRESENTATION_ITEM('number of children',2.)"}, "2 found, 2 stated"},
      {{"REAL_REPRESENTATION_ITEM('number of children',2.5)"},
       "2 found, the stated count is not a whole number"},
      {{"DESCRIPTIVE_REPRESENTATION_ITEM('number of children','2')"},
       "2 found, the stated count is not a number"},
      {{integer("2"), integer("2")}, "2 found, 2 stated"},
      {{integer("3"), integer("2")}, "2 found, the stated counts differ"},
      {{integer("2"), "VALUE_REPRESENTATION_ITEM('number of children',COUNT_MEASURE(3.))"},
       "2 found, the stated counts differ"},
  };
  for (const auto& [items, said] : cases) {
    SCOPED_TRACE(items.back());
    TestSettings settings;
    // The properties of assemblies have a switch of their own beside the level, so both are set.
    settings.validation = {.level = ValidationSettings::kOn, .assembly_properties = true};
    StepBuilder file;
    const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
    file.Place(top, cube, {.name = "a"});
    // The second cube stands 20 mm along x. The two occurrences of one part are two children,
    // which is the "2 found" in each message.
    file.Place(top, cube, {.name = "b", .in_parent = file.Frame({20, 0, 0})});
    std::string labels;
    for (const std::string& item : items) labels += (labels.empty() ? "" : ",") + file.Add(item);
    // All items go into one property, so a count stated twice is stated twice within the same
    // representation.
    file.State(top.definition, "assembly validation property", labels);
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr("Children:              " + said));
    // The ending "2 stated" marks the sole agreement; "2 found, 0 stated" reads a proper count and
    // still fails.
    EXPECT_EQ(imported.journal.validation,
              said.ends_with("2 stated") ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

// A representation named for an assembly's value, of which no item states it, states one that
// cannot be read: it fails, and is not taken for a value that is not stated.
TEST(AssemblyValidation, ARepresentationNamedForAValueThatStatesNoneFails) {
  const std::string count = "INTEGER_REPRESENTATION_ITEM('number of children',2)";
  const std::string centre = "CARTESIAN_POINT('centre point',(10.,0.,0.))";
  // The empty representations differ from the items with unreadable values above: nothing in them
  // carries the name, so the representation's own name has to tell which value was meant. In the
  // centroid cases the count is right, so that the failure comes from the centroid alone.
  const std::pair<Representations, std::string> cases[] = {
      {{{"number of children", {count}}}, "Children:              2 found, 2 stated"},
      {{{"number of children", {}}},
       "Children:              2 found, the stated count is not a number"},
      {{{"number of children", {count}}, {"notional solids centroid", {}}},
       "Stated centroid:       the stated value is not a number"},
      {{{"number of children", {count}},
        {"notional solids centroid", {centre, "CARTESIAN_POINT('centre point',(11.,0.,0.))"}}},
       "Stated centroid:       the stated values differ"},
  };
  for (const auto& [representations, said] : cases) {
    SCOPED_TRACE(said);
    TestSettings settings;
    settings.validation = {.level = ValidationSettings::kOn, .assembly_properties = true};
    StepBuilder file;
    const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
    file.Place(top, cube, {.name = "a"});
    file.Place(top, cube, {.name = "b", .in_parent = file.Frame({20, 0, 0})});
    StateEach(file, "assembly validation property", top.definition, top.context, representations);
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr(said));
    // The first case is the one that passes, and it shows that naming the representation for its
    // value does no harm when an item states it.
    EXPECT_EQ(imported.journal.validation,
              said.ends_with("2 stated") ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

// A stated point is three numbers, or else it is stated all the same, fails, and is said to be
// no number: a centroid of the part, a corner of its box, and the notional centroid of an assembly.
TEST(Validation, AStatedPointThatIsNoPointFailsAndSaysWhy) {
  struct Case {
    std::string name;  // of the point
    std::string coordinates;
    std::string said;
  };
  const std::string no_number = "the stated value is not a number";
  // The unreadable points cover a text, an omitted value and a reference among the coordinates,
  // and lists of none, one, two and four numbers. A short list is not filled up with zeros, and a
  // long one is not cut to three.
  const Case cases[] = {
      {"centre point", "(5.,5.,5.)", "Centroid:              off by "},
      {"centre point", "(5.,'5',5.)", "Centroid:              " + no_number},
      {"centre point", "(5.,$,5.)", "Centroid:              " + no_number},
      {"centre point", "(5.)", "Centroid:              " + no_number},
      {"centre point", "()", "Centroid:              " + no_number},
      {"centre point", "(#1,5.,5.)", "Centroid:              " + no_number},
      {"centre point", "(5.,5.)", "Centroid:              " + no_number},
      {"centre point", "(5.,5.,5.,5.)", "Centroid:              " + no_number},
      {"bounding box corner point", "(10.,10.)", "Bounding box:          " + no_number},
      {"notional solids centroid", "(20.,10.,10.)", "Stated centroid:       (20, 10, 10) mm"},
      {"notional solids centroid", "(20.,10.)", "Stated centroid:       " + no_number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinates);
    TestSettings settings;
    settings.validation = {.level = ValidationSettings::kOn, .assembly_properties = true};
    StepBuilder file;
    const BuiltProduct cube = file.Part("cube");
    const std::string point =
        file.Add(Concat("CARTESIAN_POINT('", c.name, "',", c.coordinates, ')'));
    // The name of the point decides where it is stated: the notional centroid on the assembly's
    // definition, the others on the part's shape.
    if (c.name.starts_with("notional")) {
      const BuiltProduct top = file.Product("top");
      file.Place(top, cube, {.name = "a"});
      file.Place(top, cube, {.name = "b", .in_parent = file.Frame({20, 0, 0})});
      // The right number of children goes with the centroid, so that the point alone decides
      // whether the assembly passes.
      const std::string children = file.Add("INTEGER_REPRESENTATION_ITEM('number of children',2)");
      file.State(top.definition, "assembly validation property", Concat(children, ',', point));
    } else if (c.name.starts_with("bounding")) {
      // A box needs two corners. This one is sound, which leaves the corner under test as the
      // single reason to fail.
      const std::string origin =
          file.Add("CARTESIAN_POINT('bounding box corner point',(0.,0.,0.))");
      file.State(cube.shape, "geometric validation property", Concat(origin, ',', point));
    } else {
      file.State(cube.shape, "geometric validation property", point);
    }
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr(c.said));
    // A corner or a centroid in any other form has to fail, so the two readable points are listed
    // by their coordinates.
    const bool passes = c.coordinates == "(5.,5.,5.)" || c.coordinates == "(20.,10.,10.)";
    EXPECT_EQ(imported.journal.validation,
              passes ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

// Each count of user attributes is read in every form that states a count, and fails where it is
// none or stated otherwise again.
TEST(UserAttributeValidation, AStatedCountIsReadInEveryFormAndOneThatIsNoCountFails) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"INTEGER_REPRESENTATION_ITEM('part user attributes',1)"}, "1 found, 1 stated"},
      {{"REAL_REPRESENTATION_ITEM('part user attributes',1.)"}, "1 found, 1 stated"},
      {{"VALUE_REPRESENTATION_ITEM('part user attributes',COUNT_MEASURE(1.))"},
       "1 found, 1 stated"},
      {{"DESCRIPTIVE_REPRESENTATION_ITEM('part user attributes','one')"},
       "1 found, the stated count is not a number"},
      {{"INTEGER_REPRESENTATION_ITEM('part user attributes',1)",
        "INTEGER_REPRESENTATION_ITEM('part user attributes',2)"},
       "1 found, the stated counts differ"},
  };
  for (const auto& [items, said] : cases) {
    SCOPED_TRACE(items.back());
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    StepBuilder file;
    const BuiltProduct cube = file.Part("cube");
    // This gives the cube the one attribute that is found: a property on its definition, linked to
    // a representation that holds the text "oak".
    const std::string attribute = file.Add(
        "PROPERTY_DEFINITION('material','user defined attribute'," + cube.definition + ")");
    const std::string value = file.Add("DESCRIPTIVE_REPRESENTATION_ITEM('material','oak')");
    file.Add("PROPERTY_DEFINITION_REPRESENTATION(" + attribute + "," +
             file.Add("REPRESENTATION('',(" + value + ")," + cube.context + ")") + ")");
    std::string labels;
    for (const std::string& item : items) labels += (labels.empty() ? "" : ",") + file.Add(item);
    // The count is stated on the same definition as the attribute, but in a property of its own
    // kind, so it is not itself counted as a user attribute: the report still finds 1.
    file.State(cube.definition, "attribute validation property", labels);
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr("part user attributes: " + said));
    EXPECT_EQ(imported.journal.validation,
              said.ends_with("1 stated") ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

// A stated measure whose value is no number, typed or not, is stated all the same, and fails.
TEST(PartValidation, AStatedVolumeThatIsNoNumberFailsAndSaysWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"VOLUME_MEASURE(1000.)", "off by 0 mm3 (0 %)"},
      {"VOLUME_MEASURE('large')", "the stated value is not a number"},
      {"'large'", "the stated value is not a number"},
      {"$", "the stated value is not a number"},
  };
  for (const auto& [value, said] : cases) {
    SCOPED_TRACE(value);
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    StepBuilder file;
    const BuiltProduct cube = file.Part("cube");
    const std::string volume = file.Measure("VOLUME", 1000);
    // The text to replace has to match what Measure wrote, with nine decimals. Replacing the type
    // together with its number allows values such as 'large' and $ that have no type around them.
    file.Edit(volume, Concat("VOLUME_MEASURE(", FormatFixed(1000, 9), ")"), value);
    file.State(cube.shape, "geometric validation property", volume);
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr("Volume:                " + said));
    EXPECT_EQ(imported.journal.validation,
              said.starts_with("off by 0") ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

// A stated value is what its item's name says, or else its representation's, and only where neither
// says anything what its type says. One in another form than its name asks for, a representation
// named for a value that none of its items states, and two statements that differ, fail.
TEST(PartValidation, AStatedValueIsReadByItsNameAndOneThatCannotBeReadOrDiffersFails) {
  // The name and the typed value are given separately, so a case can let them contradict each
  // other, such as the name of a volume over an AREA_MEASURE.
  const auto volume = [](const std::string& name, const std::string& value) {
    return Concat("VALUE_REPRESENTATION_ITEM('", name, "',", value, ')');
  };
  const std::string litre = volume("volume measure", "VOLUME_MEASURE(1000.)");
  const std::string centre = "CARTESIAN_POINT('centre point',(5.,5.,5.))";
  const std::string corner = "CARTESIAN_POINT('bounding box corner point',(0.,0.,0.))";
  const std::string far_corner = "CARTESIAN_POINT('bounding box corner point',(10.,10.,10.))";
  const std::string no_number = "the stated value is not a number";
  const std::string differ = "the stated values differ";
  // A name that says nothing, "NONE" or empty, leaves the value to the representation's name or to
  // its type, and passes. Once the item's name asks for a volume, a plain number, an area, a
  // length, a text or a point fails instead of being converted. The same item listed twice agrees
  // with itself, while 1000 and 999 differ in either order and across two representations. A box
  // needs exactly two corners: one or three fail.
  const std::pair<Representations, std::string> cases[] = {
      {{{"volume", {litre}}}, "Volume:                off by 0 mm3 (0 %)"},
      {{{"volume", {volume("NONE", "VOLUME_MEASURE(1000.)")}}}, "Volume:                off by 0"},
      {{{"", {volume("NONE", "VOLUME_MEASURE(1000.)")}}}, "Volume:                off by 0"},
      {{{"volume", {litre, litre}}}, "Volume:                off by 0"},
      {{{"volume", {"REAL_REPRESENTATION_ITEM('volume measure',1000.)"}}},
       "Volume:                " + no_number},
      {{{"volume", {"INTEGER_REPRESENTATION_ITEM('volume measure',1000)"}}},
       "Volume:                " + no_number},
      {{{"volume", {volume("volume measure", "AREA_MEASURE(1000.)")}}},
       "Volume:                " + no_number},
      {{{"", {volume("volume measure", "LENGTH_MEASURE(1000.)")}}},
       "Volume:                " + no_number},
      {{{"volume", {"DESCRIPTIVE_REPRESENTATION_ITEM('volume measure','1000')"}}},
       "Volume:                " + no_number},
      {{{"volume", {"CARTESIAN_POINT('volume measure',(1.,2.,3.))"}}},
       "Volume:                " + no_number},
      {{{"volume", {}}}, "Volume:                " + no_number},
      {{{"volume", {litre, volume("volume measure", "VOLUME_MEASURE(999.)")}}},
       "Volume:                " + differ},
      {{{"volume", {volume("volume measure", "VOLUME_MEASURE(999.)"), litre}}},
       "Volume:                " + differ},
      {{{"volume", {litre}}, {"volume", {volume("volume measure", "VOLUME_MEASURE(999.)")}}},
       "Volume:                " + differ},
      {{{"centroid", {centre}}}, "Centroid:              off by 0"},
      {{{"centroid", {}}}, "Centroid:              " + no_number},
      {{{"centroid", {litre}}}, "Centroid:              " + no_number},
      {{{"centroid", {centre, "CARTESIAN_POINT('centre point',(5.,5.,6.))"}}},
       "Centroid:              " + differ},
      {{{"centroid", {centre}}, {"centroid", {"CARTESIAN_POINT('centroid',(5.,6.,5.))"}}},
       "Centroid:              " + differ},
      {{{"bounding box", {corner, far_corner}}}, "Bounding box:          off by 0"},
      {{{"bounding box", {corner}}}, "Bounding box:          " + no_number},
      {{{"bounding box", {}}}, "Bounding box:          " + no_number},
      {{{"bounding box", {corner, far_corner, corner}}}, "Bounding box:          " + no_number},
  };
  for (const auto& [representations, said] : cases) {
    SCOPED_TRACE(said);
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    StepBuilder file;
    const BuiltProduct cube = file.Part("cube");
    // Each case states its values on the shape of a cube of side 10, whose volume of 1000, centre
    // (5, 5, 5) and corners (0, 0, 0) and (10, 10, 10) the passing cases repeat.
    StateEach(file, "geometric validation property", cube.shape, cube.context, representations);
    const Imported imported(file);
    EXPECT_THAT(imported.journal.report, HasSubstr(said));
    EXPECT_EQ(imported.journal.validation, said.find("off by 0") != std::string::npos
                                               ? ValidationStatus::kPassed
                                               : ValidationStatus::kFailed);
  }
}

TEST(Placement, EachOriginIsInTheUnitOfItsOwnRepresentation) {
  for (const bool mapped : {false, true}) {
    StepBuilder file;
    const BuiltProduct top = file.Product("top"), inch = file.Part("inch", 1, Unit::kInch);
    for (const double x : {100., 200.}) {
      // The x positions are in the parent's millimetres, while the child's frame lies 1 inch from
      // its origin because its representation is in inches.
      const Placing placing{.in_parent = file.Frame({x, 0, 0}, kZ, kY), .in_child = file.Frame(kX)};
      // The two calls return different types, and the casts to void let them stand in one
      // conditional expression.
      mapped ? void(file.Map(top, inch, placing)) : void(file.Place(top, inch, placing));
    }
    const Imported imported(file);
    EXPECT_EQ(imported.Tree(), "top(inch,inch)");
    // The child's origin of 1 inch is 25.4 mm, and the quarter turn about z carries it onto y, so
    // the translation is (100, 0, 0) - (0, 25.4, 0).
    EXPECT_THAT(FirstPlacement(imported).GetVector(), IsNear(VRNMathVector{100, -25.4, 0}));
    // The cube's centre (12.7, 12.7, 12.7) is turned to (-12.7, 12.7, 12.7) and then moved to
    // (87.3, -12.7, 12.7). The other occurrence lies 100 mm further along x, so their mean is at x
    // = 137.3, which is 150 - 12.7.
    EXPECT_THAT(MeasureContent(*imported.document).centroid,
                IsNear(VRNMathVector{150 - 12.7, -12.7, 12.7}));
    // The flag serves as the number of entries: one message when the part is mapped, and none when
    // it is placed by an occurrence.
    EXPECT_EQ(imported.Said(), std::vector<std::string>(mapped, "OldStyleAssemblyStructure"));
  }
}

TEST(Placement, AbsentDirectionsTakeTheStandardsDefaults) {
  struct Case {
    std::optional<VRNMathVector> axis, reference;
    VRNMathVector x, z;
  };
  // Without an axis z is taken, and without a reference x. Where the axis is x itself, that
  // reference would be parallel to it, so y is taken. The axis of length 3 shows that directions
  // are normalized.
  for (const auto& [axis, reference, x, z] : {Case{{}, {}, kX, kZ}, Case{{}, kY, kY, kZ},
                                              Case{kY * 3, {}, kX, kY}, Case{kX, {}, kY, kX}}) {
    StepBuilder file;
    const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
    file.Place(top, cube, {.in_parent = file.Frame({1, 2, 3}, axis, reference)});
    // The placement is copied because the Imported is a temporary that ends with this statement.
    const VRNMathTransformation placement = FirstPlacement(Imported(file));
    EXPECT_THAT(placement.GetVector(), IsNear(VRNMathVector{1, 2, 3}));
    EXPECT_THAT(placement.GetMatrix() * kX, IsNear(x));
    EXPECT_THAT(placement.GetMatrix() * kZ, IsNear(z));
  }
}

TEST(MappedItems, ARepresentationOfNoProductBecomesOne) {
  StepBuilder file;
  const BuiltProduct top = file.Part("top"), loose = file.Part("top");
  file.Remove(loose.definition);
  // With its definition removed, the shape is turned to the formation of top. The solid's
  // representation then belongs to no product definition, and the mapped items are all that use
  // it.
  file.Edit(loose.shape, loose.definition, top.formation);
  for (int i = 0; i < 30; ++i) file.Map(top, loose, {.in_parent = file.Frame({20. * i, 0, 0})});
  const Imported imported(file);
  EXPECT_EQ(imported.Instance({0}).GetPartNumber(), "top_1");
  // The thirty mapped items are children 0 to 29 and share the product top_1. Child 30 holds the
  // solid that top has itself; top_1 is taken by then, so its number is top_01.
  EXPECT_EQ(imported.Instance({30}).GetPartNumber(), "top_01");
  // Thirty mapped occurrences and the top's own solid make 31.
  EXPECT_EQ(imported.Solids(), 31);
}

TEST(Damage, ACycleIsCutAndTheFileIsReadAsAPart) {
  TestSettings settings;
  for (const AssemblyMode mode : {AssemblyMode::kOneFile, AssemblyMode::kShattered}) {
    for (const bool beside_a_root : {false, true}) {
      settings.step.writing.assembly_mode = mode;
      StepBuilder file;
      const BuiltProduct a = file.Product("A"), b = file.Product("B"), cube = file.Part("cube");
      file.Place(a, b);
      file.Place(b, a);
      // In one case the cube hangs within the cycle, and the file has no root at all. In the other
      // it hangs under "sound", a proper root beside the cycle. Both must end in the same part
      // with the one solid.
      file.Place(beside_a_root ? file.Product("sound") : b, cube);
      const Imported imported(file);
      EXPECT_EQ(imported.document->GetType(), kPartType);
      EXPECT_EQ(imported.Solids(), 1);
      EXPECT_THAT(imported.Said(), ElementsAre("AssemblyCycle", "AssemblyAsPart"));
      // The message names the product and the place where the cycle was cut, so the order in which
      // products are visited shows in this text.
      EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.Imp.AssemblyCycle"),
                  ElementsAre("The product A contains itself, through its occurrence in B."));
    }
  }
}

TEST(Damage, AnEnumerationItemThatTheSchemaLacksIsNamedAndNotWrittenAgain) {
  StepBuilder file;
  const BuiltProduct part = file.Part("cube");
  // The formation becomes the subtype that has a source, and the edit after it gives that source
  // an item which is not in the schema.
  file.Edit(part.formation, "FORMATION(", "FORMATION_WITH_SPECIFIED_SOURCE(");
  file.Edit(part.formation, ")", ",.SIDEWAYS.)");
  const Imported imported(file);
  ASSERT_TRUE(imported.document);
  EXPECT_EQ(imported.Solids(), 1);
  EXPECT_THAT(
      MessageTexts(imported.journal, "VRNStepMsg.ReadWarning"),
      ElementsAre(HasSubstr("MAKE_OR_BUY holds an enumeration item that the schema lacks (" +
                            part.formation + ").")));
  const Scratch folder;
  ASSERT_EQ(SaveDocument(*imported.document, folder / "again.stp"), S_OK);
  // The unknown item is reported at reading and then dropped, so that it does not pass into a file
  // that is saved from the document.
  EXPECT_THAT(ReadWholeFile(folder / "again.stp"), Not(HasSubstr("SIDEWAYS")));
}

// Two parts in an assembly; each case damages the second occurrence.
struct Victim {
  // The members are initialized in the order of declaration, and each initializer uses those above
  // it: the file comes first, then the products, then the geometry and the occurrences. Moving one
  // changes or breaks the file that is built.
  StepBuilder file;
  BuiltProduct top = file.Product("top"), first = file.Part("first"),
               second = file.Product("second");
  // The second product's solid is reached through this relation alone, so damaging the relation
  // leaves the solid without an owner.
  std::string solid = file.Cube(), related = file.Relate(second, solid);
  // The second occurrence has a frame and a point of its own, so a case can damage either without
  // touching the sound occurrence.
  std::string point = file.Point({}), frame = file.Add("AXIS2_PLACEMENT_3D(''," + point + ",$,$)");
  BuiltOccurrence sound = file.Place(top, first);
  BuiltOccurrence o = file.Place(top, second, {.in_parent = frame});
};

TEST(Damage, NoDamageIsASilentSuccess) {
  using V = Victim&;
  // Each entry pairs a message that must appear with the damage that causes it. Removing a
  // placement, a usage, a transformation or a frame takes an instance away while other instances
  // still refer to it; an edit leaves a reference that leads to the wrong instance or to none.
  const std::pair<const char*, std::function<void(V)>> kCases[] = {
      {"UnplacedOccurrences", [](V v) { v.file.Remove(v.o.placement); }},
      {"UnplacedOccurrences",
       [](V v) { v.file.Remove(v.o.placement), v.file.Remove(v.sound.placement); }},
      {"DamagedOccurrence", [](V v) { v.file.Remove(v.o.usage), v.file.Remove(v.sound.usage); }},
      {"AssemblyAsPart", [](V v) { v.file.Remove(v.o.usage); }},
      {"AssemblyAsPart", [](V v) { v.file.Remove(v.o.transformation); }},
      {"AssemblyAsPart", [](V v) { v.file.Remove(v.second.formation); }},
      {"AssemblyAsPart", [](V v) { v.file.Remove(v.frame); }},
      {"AssemblyAsPart",
       [](V v) { v.file.Edit(v.o.relationship, v.second.representation, v.point); }},
      {"OccurrenceOfItself",
       [](V v) { v.file.Edit(v.o.usage, v.second.definition, v.top.definition); }},
      {"ForeignShape",
       [](V v) { v.file.Edit(v.o.usage, v.second.definition, v.first.definition); }},
      {"UnreadablePlacement", [](V v) { v.file.Edit(v.o.transformation, v.second.origin, "$"); }},
      {"UnreadablePlacement", [](V v) { v.file.Edit(v.o.transformation, v.frame, v.point); }},
      {"UnreadablePlacement", [](V v) { v.file.Remove(v.point); }},
      {"UnreadablePlacement",
       [](V v) { v.file.Edit(v.frame, "$", v.file.Add("DIRECTION('',(0.,0.,0.))")); }},
      {"StraySolids", [](V v) { v.file.Remove(v.related); }},
      {"StraySolids", [](V v) { v.file.Edit(v.related, v.solid, v.point); }},
  };
  // The undamaged file is read without a message, so whatever the cases below report comes from
  // their damage.
  EXPECT_THAT(Imported(Victim().file).Said(), IsEmpty());
  int number = 0;
  for (const auto& [key, damage] : kCases) {
    SCOPED_TRACE(Concat("case ", ++number));
    // Each case starts from a new file, since the damage changes the builder itself.
    Victim victim;
    damage(victim);
    const Imported imported(victim.file);
    EXPECT_THAT(imported.Said(), Contains(key));
    EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
    // The first part is still there after each kind of damage, so at least one solid must arrive.
    EXPECT_GE(imported.Solids(), 1);
  }
}

TEST(Damage, AMappedItemWithoutItsFramesIsNamed) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
  // The child's frame has its reference direction parallel to its axis, so no x direction follows
  // from it. The parent's frame is sound, and the occurrence still lands at its origin, 7 mm along
  // x.
  file.Map(top, cube, {.in_parent = file.Frame({7, 0, 0}), .in_child = file.Frame({}, kZ, kZ)});
  // The second mapped item loses the frame that it should be placed at: the reference to the top's
  // origin at its end is replaced by an omitted value.
  file.Edit(file.Map(top, cube), top.origin + ")", "$)");
  const Imported imported(file);
  EXPECT_THAT(FirstPlacement(imported).GetVector(), IsNear(kX * 7));
  EXPECT_THAT(imported.Said(), testing::IsSupersetOf({"MatrixInvalide", "NoPlacement"}));
  // Neither occurrence is dropped for want of a readable frame; both cubes arrive.
  EXPECT_EQ(imported.Solids(), 2);
}

}  // namespace
}  // namespace pelorin

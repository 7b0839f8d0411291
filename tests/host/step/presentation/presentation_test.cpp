#include <gmock/gmock.h>

#include "host/exchange/journal.h"
#include "host/step/presentation/export_tables.h"
#include "host/step/presentation/style_reader.h"
#include "host/step/presentation/style_writer.h"
#include "support/exchange_text.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using geometry::ItemId;

constexpr Colour kRed{1, 0, 0};
// The same values as #20 below. They are exact in binary, so colours can be compared for equality.
constexpr Colour kTeal{0, 0.5, 0.25};
// The four ids share the number 0 and differ in kind alone, so a table keyed by number would mix
// them up.
const ItemId kBody = geometry::BodyId{0};
const ItemId kFace = geometry::FaceId{0};
const ItemId kCurve = geometry::CurveId{0};
const ItemId kPoint = geometry::PointId{0};

// A solid #1 with a face #2; the styles #16, red, and #28, teal and transparent; an occurrence #30,
// with the representation #33 and the relationship #34; and another, #40, with the relationship
// #44.
constexpr std::string_view kBasics = R"(
#1=MANIFOLD_SOLID_BREP('',$); #2=ADVANCED_FACE('',(),$,.T.);
#10=DRAUGHTING_PRE_DEFINED_COLOUR('Red'); #11=FILL_AREA_STYLE_COLOUR('',#10);
#12=FILL_AREA_STYLE('',(#11)); #13=SURFACE_STYLE_FILL_AREA(#12); #14=SURFACE_SIDE_STYLE('',(#13));
#15=SURFACE_STYLE_USAGE(.BOTH.,#14); #16=PRESENTATION_STYLE_ASSIGNMENT((#15));
#20=COLOUR_RGB('',0.,0.5,0.25); #21=SURFACE_STYLE_TRANSPARENT(0.4);
#22=SURFACE_STYLE_RENDERING_WITH_PROPERTIES(.NORMAL_SHADING.,#20,(#21));
#26=SURFACE_SIDE_STYLE('',(#22)); #27=SURFACE_STYLE_USAGE(.POSITIVE.,#26);
#28=PRESENTATION_STYLE_ASSIGNMENT((#27));
#30=NEXT_ASSEMBLY_USAGE_OCCURRENCE('','','',$,$,$); #31=PRODUCT_DEFINITION_SHAPE('','',#30);
#32=SHAPE_DEFINITION_REPRESENTATION(#31,#33); #33=SHAPE_REPRESENTATION('',(),$);
#34=SHAPE_REPRESENTATION_RELATIONSHIP('','',$,$); #35=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#34,#31);
#40=NEXT_ASSEMBLY_USAGE_OCCURRENCE('','','',$,$,$); #41=PRODUCT_DEFINITION_SHAPE('','',#40);
#44=SHAPE_REPRESENTATION_RELATIONSHIP('','',$,$); #45=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#44,#41);
#99=STYLED_ITEM('',(#16),#1);
)";

// The data comes before the common instances, so its references point forwards, which Part 21
// allows. New instances need numbers that kBasics does not use; the tests take them from #50 on.
ReadFile WithBasics(std::string_view data) { return ReadData(Concat(data, kBasics)); }

// No style and a style without a main colour both give nullopt.
std::optional<Colour> ColourOf(const SdaiAppInstance& instance) {
  const Style* style = GetPropertieImport(&instance);
  return style ? style->MainColour() : std::nullopt;
}

// #50 over-rides #51, which over-rides #99, yet #50 stands first in the file. Taking the last item
// in file order would therefore give red instead of the teal of #28.
TEST(StyleImport, OverRidingStyleWinsWhereverItStands) {
  const ReadFile file = WithBasics(
      "#50=OVER_RIDING_STYLED_ITEM('',(#28),#1,#51); "
      "#51=OVER_RIDING_STYLED_ITEM('',(#16),#1,#99);");
  EXPECT_EQ(*GetPropertieImport(&file[1]), (Style{.surface = SurfaceStyle{kTeal, 0.4}}));
  EXPECT_EQ(GetPropertieImport(&file[2]), nullptr);
}

TEST(StyleImport, OccurrenceColourLeavesThePartAndOtherOccurrencesAlone) {
  // The context #33 leads to occurrence #30 through #32 and #31, and the relationship #34 does so
  // through #35 and #31. An empty colour marks a case that must be reported as lost.
  const struct {
    std::string_view data;
    std::optional<Colour> colour;
  } cases[] = {
      {"#50=PRESENTATION_STYLE_BY_CONTEXT((#27),#33); "
       "#51=OVER_RIDING_STYLED_ITEM('',(#50),#1,#99);",
       kTeal},
      {"#50=PRESENTATION_STYLE_BY_CONTEXT((#27),#33);", kTeal},
      {"#51=CONTEXT_DEPENDENT_OVER_RIDING_STYLED_ITEM('',(#28),#1,#99,(#34));", kTeal},
      // Neither a path through two occurrences nor one face of an occurrence can be carried.
      {"#51=CONTEXT_DEPENDENT_OVER_RIDING_STYLED_ITEM('',(#28),#1,#99,(#34,#44));", {}},
      {"#50=PRESENTATION_STYLE_BY_CONTEXT((#27),#33); #51=STYLED_ITEM('',(#50),#2);", {}},
  };
  for (const auto& [data, colour] : cases) {
    SCOPED_TRACE(data);
    // A fresh journal, opened before the read, holds the messages of this case alone.
    const Journal journal;
    const ReadFile file = WithBasics(data);
    EXPECT_EQ(ColourOf(file[30]), colour);
    EXPECT_EQ(ColourOf(file[40]), std::nullopt);
    // The occurrence styles name #1 as their item, but the part itself must keep the red of #99.
    EXPECT_EQ(ColourOf(file[1]), kRed);
    EXPECT_EQ(ColourOf(file[2]), std::nullopt);
    EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Imp.ContextStylesLost").size(), colour ? 0 : 1);
  }
}

TEST(StyleImport, HiddenOccurrenceHidesNothingElseAndTakesNoColour) {
  const ReadFile file = WithBasics("");
  SdaiModel& model = *file.model;
  // The white item belongs to the context #33, so hiding it hides occurrence #30 and not the solid
  // #1. White serves just to make the item and must not turn up as the colour of the occurrence.
  const SdaiAppInstance* white = Create_Colour(model, {{1, 1, 1}}, &file[33]);
  CreateSdaiInvisibility(model, CreateSdaiOverRidingSI(model, "", white, &file[1], &file[99]));
  EXPECT_FALSE(VRNStepImpVisibilityMngr::IsVisible(model, 30));
  EXPECT_TRUE(VRNStepImpVisibilityMngr::IsVisible(model, 1));
  EXPECT_EQ(ColourOf(file[30]), std::nullopt);
}

TEST(StyleImport, EachModelHasItsOwnTablesAndFollowsTheColourOption) {
  const TestSettings settings;
  const ReadFile outer = WithBasics("");
  EXPECT_EQ(ColourOf(outer[1]), kRed);
  // The option changes between the two reads, so the same text gives red in the first model and
  // nothing in the second.
  settings.step.reading.colours_and_layers = false;
  const ReadFile inner = WithBasics("");
  EXPECT_EQ(ColourOf(inner[1]), std::nullopt);
  // A style set directly is kept even with the option off, and a curve colour counts as the main
  // colour.
  SetPropertieImport(inner[1], {.curve = CurveStyle{kTeal}});
  EXPECT_EQ(ColourOf(inner[1]), kTeal);
  // Both models have an instance #1, so this fails if the tables are shared or keyed by number
  // alone.
  EXPECT_EQ(ColourOf(outer[1]), kRed);
}

TEST(StyleImport, StylesThatNameThemselvesOrNothingAreHarmless) {
  const ReadFile file = WithBasics(R"(
#50=OVER_RIDING_STYLED_ITEM('',(#50,#51),#50,#50); #51=PRESENTATION_STYLE_BY_CONTEXT((#51,#52,#53),#51);
#52=SURFACE_STYLE_USAGE($,#52); #53=CURVE_STYLE('',$,$,#54); #54=COLOUR_RGB('',1.E308,-1.,0.);
#55=STYLED_ITEM('',(#51),#2); #56=INVISIBILITY((#56,#50,#57)); #57=STYLED_ITEM('',$,$);
#58=PRESENTATION_LAYER_ASSIGNMENT($,$,(#58,#57)); #59=APPLIED_GROUP_ASSIGNMENT($,(#2));)");
  // The face gets its colour through #55, #51, #53 and #54, past the entries that name themselves.
  // The components 1.E308, -1 and 0 are brought into range as 1, 0 and 0, which is red.
  EXPECT_EQ(ColourOf(file[2]), kRed);
  EXPECT_EQ(ReadPresentation(*file.model, {{{kFace, 2}}}).groups.size(), 1);
}

// The curve is both styled and hidden, while point 1 is hidden without a style. The face must stay
// second in the list, because the export test changes styles[1].
Presentation SamplePresentation() {
  return {.styles = {{kBody, {.surface = SurfaceStyle{kRed}}},
                     {kFace, {.surface = SurfaceStyle{kTeal, 0.25}}},
                     {kCurve, {.curve = CurveStyle{kTeal, LineType::kChain, 0.35}}},
                     {kPoint, {.point = PointStyle{kRed, PointMarker::kSquare}}}},
          .hidden = {kCurve, geometry::PointId{1}},
          .layers = {{"7", "outer", false, {kBody, kFace}}, {"8", "", true, {kPoint}}},
          .groups = {{"machined", "", false, {kFace}}}};
}

// Writes the sample onto points that stand for its items, and gives where each went.
std::vector<ItemSource> WriteSample(SdaiModel& model) {
  std::vector<ItemSource> sources;
  std::unordered_map<ItemId, SdaiAppInstance*> instances;
  // Four styled items and the point that is merely hidden; an item left out here would get a null
  // instance from the lookup below.
  for (const ItemId item : {kBody, kFace, kCurve, kPoint, ItemId(geometry::PointId{1})}) {
    instances[item] =
        Make(model, "CARTESIAN_POINT").Set("NAME", "").Set("COORDINATES", {0., 0., 0.});
    sources.push_back({item, instances[item]->GetInstanceId()});
  }
  const SdaiAppInstance* context =
      Make(model, "REPRESENTATION_CONTEXT").Set("CONTEXT_IDENTIFIER", "").Set("CONTEXT_TYPE", "");
  // The tables must be open before the presentation is written and stay open until the three lists
  // have been turned into representations.
  AllocateColourExported(model);
  VRNStepGroups::InitExport(model);
  // The second function names the body as owner of the face and gives an empty id for the rest.
  // The face is thus the one item whose style over-rides another, which the export test counts.
  WritePresentation(model, SamplePresentation(),
                    {[&](ItemId item) { return instances[item]; },
                     [](ItemId item) { return item == kFace ? kBody : ItemId(); }});
  CreateMDGPROfListOfSIFace(model, context);
  CreateMDGPROfListOfSIBrep(model, context);
  CreateMDGPROfListOfSIEdgeWire(model, context);
  DeleteColourExported(model);
  VRNStepGroups::CloseExport(model);
  return sources;
}

TEST(StyleExport, PresentationConformsAndComesBackInEverySchemaThatHasColours) {
  // The first edition listed is left out; a schema without colours has its own test below.
  for (const StepEditionInfo& schema : StepEditions().subspan(1)) {
    SCOPED_TRACE(schema.key);
    const Journal journal;
    const Scratch scratch;
    SdaiModel model("out", schema.dictionary);
    const std::vector<ItemSource> sources = WriteSample(model);
    WritePart21(model, scratch / "out.stp", schema.edition);

    Presentation expected = SamplePresentation();
    const bool is_limited = schema.edition == StepEdition::kAp203Extended;
    if (is_limited) {
      // The extended AP203 loses the transparency of the face, 0.25, and the group. Two messages
      // are expected for it, and none for the other schemas.
      expected.styles[1].style.surface->transparency = 0;
      expected.groups.clear();
    }
    // The sources hold instance numbers, which still find the items after the file has been
    // written and read again.
    EXPECT_EQ(ReadPresentation(*ReadFile(scratch / "out.stp").model, sources), expected);
    EXPECT_EQ(journal.messages.size(), is_limited ? 2 : 0);
    // Four styles use red and teal twice each, so a count of two shows that equal colours share an
    // instance.
    EXPECT_EQ(model.GetEntityExtent("COLOUR").size(), 2);
    EXPECT_EQ(model.GetEntityExtent("OVER_RIDING_STYLED_ITEM").size(), 1);
    // The file is checked against the schema where a long form is at hand; an empty text means no
    // findings.
    if (!LongFormOf(schema.edition).empty()) {
      EXPECT_EQ(Part21Findings(scratch / "out.stp", LongFormOf(schema.edition)), "");
    }
  }
}

TEST(StyleExport, SchemaWithoutColoursSaysSoOnceForAllFiles) {
  // The journal spans both models, so a message for each of them would count as two.
  const Journal journal;
  for (int file = 0; file < 2; ++file) {
    SdaiModel model("out", InfoOf(StepEdition::kAp203).dictionary);
    const size_t items = WriteSample(model).size();
    EXPECT_EQ(Create_Colour(model, {kRed}), nullptr);
    // Five points and one representation context make six instances, so nothing of the
    // presentation may be left in the model.
    EXPECT_EQ(model.InstanceCount(), items + 1);
  }
  EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Exp.NoColours").size(), 1);
}

}  // namespace
}  // namespace pelorin

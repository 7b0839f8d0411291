/*
 * Checks how validation totals and user attributes get into and out of STEP files. The import
 * tests set small Part 21 texts around one shared part, or open corpus files, and compare what the
 * readers give in millimetres or SI units. The export tests pass values to the writers, write one
 * file for each schema in a range, read it back and compare. Others falsify or drop a value and
 * expect the check to notice.
 */
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/exchange/report.h"
#include "host/step/properties/user_attributes.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/properties/validation_writer.h"
#include "support/exchange_text.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Optional;

// A part #5 with the shape #6 and an item #7, in the context #14 of inches (#13; #10 is mm).
constexpr std::string_view kPart = R"(
#1=APPLICATION_CONTEXT(''); #2=PRODUCT_DEFINITION_CONTEXT('',#1,''); #8=PRODUCT_CONTEXT('',#1,'');
#3=PRODUCT('p','','',(#8)); #4=PRODUCT_DEFINITION_FORMATION('','',#3);
#5=PRODUCT_DEFINITION('','',#4,#2); #6=PRODUCT_DEFINITION_SHAPE('','',#5);
#7=CARTESIAN_POINT('',(0.,0.,0.));
#10=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));
#11=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#10); #12=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);
#13=(CONVERSION_BASED_UNIT('INCH',#11) LENGTH_UNIT() NAMED_UNIT(#12));
#14=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#13)) REPRESENTATION_CONTEXT('',''));
)";

// The part, with a property whose one item is #50.
ReadFile WithProperty(std::string_view heading, std::string_view data) {
  // The heading fills the three arguments of PROPERTY_DEFINITION: name, description and the entity
  // described. The data must define #50 and keep clear of the numbers up to #14 and #60 to #62.
  return ReadData(Concat(kPart, data, "#60=PROPERTY_DEFINITION(", heading,
                         "); #61=REPRESENTATION('',(#50),#14);"
                         "#62=PROPERTY_DEFINITION_REPRESENTATION(#60,#61);"));
}

// The measure is 2 in each case: 2 cubic millimetres stay 2, and 2 cubic inches are 2 × 25.4³ =
// 32774.128. A bare length unit is cubed, so centimetres give 2 × 10³ = 2000. The last unit is
// made of itself and yields no factor, so the context's inches apply.
TEST(ValidationImport, VolumeIsInItsOwnUnitOrElseInTheContexts) {
  const std::pair<std::string_view, double> cases[] = {
      {"#51=DERIVED_UNIT((#52)); #52=DERIVED_UNIT_ELEMENT(#10,3.);", 2},
      {"#51=DERIVED_UNIT((#52)); #52=DERIVED_UNIT_ELEMENT(#13,3.);", 32774.128},
      {"#51=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.CENTI.,.METRE.));", 2000},
      {"#51=DERIVED_UNIT((#52)); #52=DERIVED_UNIT_ELEMENT(#51,3.);", 32774.128},
  };
  for (const auto& [unit, volume] : cases) {
    const ReadFile file =
        WithProperty("'geometric_validation_property','',#6",
                     Concat(unit, "#50=MEASURE_REPRESENTATION_ITEM('',VOLUME_MEASURE(2.),#51);"));
    const VRNDXGvp stated = VRNStepImpGVP::GetGVP(*file.model, nullptr);
    EXPECT_THAT(stated.volume, Optional(DoubleNear(volume, 1e-6))) << unit;
    EXPECT_FALSE(stated.area || stated.centroid);
  }
}

// Without a usage record the property counts for the part #5. Once #41 ties the aspect to the item
// #7, it counts for that item and asking for #5 gives nothing. The centre point has no unit of its
// own, so its 1 is in the context's inches and becomes 25.4 mm.
TEST(ValidationImport, AspectSpeaksForItsItemOrWithoutOneForThePart) {
  const std::string_view aspect =
      "#40=SHAPE_ASPECT('','',#6,.F.); #50=CARTESIAN_POINT('centre point',(1.,0.,0.));";
  const std::string_view heading = "'geometric validation property','',#40";
  const VRNMathPoint centroid{25.4, 0, 0};
  const ReadFile bare = WithProperty(heading, aspect);
  EXPECT_EQ(VRNStepImpGVP::GetGVP(*bare.model, &bare[5]).centroid, centroid);
  const ReadFile linked =
      WithProperty(heading, Concat(aspect, "#41=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',#40,$,#7);"));
  EXPECT_EQ(VRNStepImpGVP::GetGVP(*linked.model, &linked[7]).centroid, centroid);
  EXPECT_FALSE(VRNStepImpGVP::GetGVP(*linked.model, &linked[5]).IsInitialized());
}

TEST(ValidationImport, ReadsWhatOtherSystemsState) {
  REQUIRE_TEST_DATA();
  const ReadFile bracket(Corpus("bracket_assembly_ap203e2.stp"));
  const VRNDXGvp nut{.volume = 664.476451301, .area = 747.193720347, .centroid = {{10, 7.5, 1.5}}};
  // The same totals must come from two starting points: the entity that #309 refers to as its
  // DEFINITION, and #295.
  const SdaiAppInstance* definition = bracket[309].GetAttr("DEFINITION").AsInstance();
  EXPECT_EQ(VRNStepImpGVP::GetGVP(*bracket.model, definition), nut);
  EXPECT_EQ(VRNStepImpGVP::GetGVP(*bracket.model, &bracket[295]), nut);
  EXPECT_FALSE(VRNStepImpGVP::GetGVP(*bracket.model, nullptr).IsInitialized());

  const ReadFile cube(Corpus("tessellated_cube_inch_ap242.stp"));
  const VRNDXTvp stated = VRNStepImpGVP::GetTVP(*cube.model, nullptr);
  // In inches the area is 6, and 6 × 645.16 = 3870.96 mm²; the lowest corner (1, 2, 3) becomes
  // (25.4, 50.8, 76.2).
  EXPECT_EQ(stated.facets, 12);
  EXPECT_THAT(stated.area, Optional(DoubleNear(3870.96, 1e-9)));
  EXPECT_LT(Distance(stated.box.min, {25.4, 50.8, 76.2}), 1e-9);
}

// The part's own statement stays right, so the failure can come from the body's value alone. The
// program must end with exit code 3 and name the part.
TEST(ValidationImport, FalseValueOfOneBodyFailsThoughItsPartsValuesAreRight) {
  REQUIRE_TEST_DATA();
  const std::string original = ReadWholeFile(Corpus("bracket_assembly_ap203e2.stp"));
  // The file states each value first for the body, then for its part.
  for (const auto& [value, falsified, part] : {std::array{"664.476451301", "674.476451301", "nut"},
                                               {"747.193720347", "757.193720347", "nut"},
                                               {"16.935582822", "17.035582822", "bolt"}}) {
    std::string text = original;
    // The first occurrence is the body's. The corpus file must hold the value in exactly these
    // digits, or find gives npos and replace throws std::out_of_range.
    text.replace(text.find(value), std::string_view(value).size(), falsified);
    const Scratch scratch;
    const ProgramResult result = RunPelorin({"open", scratch.Write("in.stp", text), "--validate"});
    EXPECT_EQ(result.exit_code, 3) << value;
    EXPECT_THAT(result.err, HasSubstr(Concat(" of ", part, " does not match")));
  }
}

// Has `write` add to the part in each schema from `first` on, checks the file, and has `check` read
// it.
void InEverySchema(StepEdition first, auto write, auto check) {
  // The enumerator serves as an index, so the editions must be listed in the order of StepEdition.
  for (const StepEditionInfo& schema : StepEditions().subspan(static_cast<size_t>(first))) {
    SCOPED_TRACE(schema.key);
    const TestSettings settings;
    settings.step.writing.unit = OutputUnit::kInch;
    settings.validation.level = ValidationSettings::kOn;
    const Scratch scratch;
    const ReadFile out = ReadData(kPart, schema.edition);
    write(out);
    WritePart21(*out.model, scratch / "out.stp", schema.edition);
    if (!LongFormOf(schema.edition).empty()) {
      EXPECT_EQ(Part21Findings(scratch / "out.stp", LongFormOf(schema.edition)), "");
    }
    // Line breaks are removed so that a wrapped line cannot split a string that a check looks for.
    check(ReadFile(scratch / "out.stp"), ReplaceAll(ReadWholeFile(scratch / "out.stp"), "\n", ""));
  }
}

TEST(ValidationExport, ValuesAreWrittenInInchesAndComeBackInMillimetres) {
  // Written in inches, the length 50.8 must appear as 2 and the assembly's centre 254 as 10. The
  // volume is one cubic inch. The box has no height in z and must still come back as a box.
  const VRNDXGvp measured{.volume = 25.4 * 25.4 * 25.4,
                          .area = 100,
                          .centroid = {{25.4, 0, 0}},
                          .shell_area = 30,
                          .shell_centroid = {{1, 2, 3}},
                          .length = 50.8,
                          .wire_centroid = {{4, 5, 6}},
                          .box = {{0, 0, 0}, {25.4, 50.8, 0}}};
  InEverySchema(
      StepEdition::kAp203Extended,
      [&](const ReadFile& out) {
        using Services = VRNStepWriteServices;
        Services::CreeGvp(*out.model, &out[14], &out[6], measured, "p", GvpOwner::kPart);
        Services::CreeAvp(*out.model, &out[14], "p", &out[5], &out[6], {3, {{254, 254, 254}}});
        Services::CreeShapeAspect(*out.model, &out[14], &out[6], &out[7]);
      },
      [&](const ReadFile& in, const std::string& text) {
        EXPECT_THAT(text, HasSubstr("'curve length measure',LENGTH_MEASURE(2.)"));
        EXPECT_THAT(text, HasSubstr("'centre point',(10.,10.,10.)"));
        const VRNDXGvp stated = VRNStepImpGVP::GetGVP(*in.model, &in[5]);
        EXPECT_EQ(stated.Equivalent(measured).Status(), ValidationStatus::kPassed);
        EXPECT_EQ(stated.box, measured.box);
        const AssemblyProperties assembly = VRNStepImpGVP::GetAVP(*in.model, &in[5]).value();
        EXPECT_EQ(assembly.children, 3);
        EXPECT_EQ(assembly.unit, 25.4);
      });
}

// The second field is the SI value, the fourth the text as stated: 2 gram is 0.002 kg, and 2
// INCH^2 is 2 × 0.0254² = 0.00129032 m². A product of units that is no named quantity keeps its
// number and is spelt by its factors. The factor of 'loop' leads back to the measure itself, so
// the number stays 2 under the unit's name.
TEST(UserAttributes, MeasuresAreReadInSiUnits) {
  const std::pair<std::string_view, VRNDXProperty> cases[] = {
      {"#51=(MASS_UNIT() NAMED_UNIT(*) SI_UNIT($,.GRAM.));",
       {"w", "0.002", "mass", "2 gram", "gram"}},
      {"#51=DERIVED_UNIT((#52)); #52=DERIVED_UNIT_ELEMENT(#13,2.);",
       {"w", "0.00129032", "area", "2 INCH^2", "INCH^2"}},
      {"#51=DERIVED_UNIT((#52,#53)); #52=DERIVED_UNIT_ELEMENT(#54,1.);"
       "#53=DERIVED_UNIT_ELEMENT(#10,-3.); #54=SI_UNIT(*,.KILO.,.GRAM.);",
       {"w", "2", "kilogram*millimetre^-3", "2 kilogram*millimetre^-3", "kilogram*millimetre^-3"}},
      {"#51=CONVERSION_BASED_UNIT($,'loop',#50);", {"w", "2", "loop", "2 loop", "loop"}},
      // A prefix that cannot be read leaves a number without a unit, not one in grams.
      {"#51=(MASS_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLIX.,.GRAM.));", {"w", "2", "real", "2"}},
  };
  for (const auto& [unit, attribute] : cases) {
    const ReadFile file =
        WithProperty("'w','user defined attribute',#5",
                     Concat(unit, "#50=MEASURE_REPRESENTATION_ITEM('',NUMERIC_MEASURE(2.),#51);"));
    EXPECT_EQ(VRNStepImpUDA::GetEntityLinkedUserProperties(&file[5]).part,
              UserProperties{attribute})
        << unit;
  }
}

// The outcome of the check, when the host has been given these attributes.
ValidationStatus Check(const SdaiAppInstance& definition, const LinkedUserProperties& arrived) {
  // The journal is not passed to the calls below, yet their outcome is read from it, so it must
  // exist before they run.
  const Journal journal;
  const VRNReport report(Direction::kImport, "in.stp");
  for (const UdaKind kind : {UdaKind::kProduct, UdaKind::kPart})
    VRNStepImpUDA::ComputeUserValidationProperties(&definition, kind, arrived.Of(kind));
  VRNStepImpUDA::CheckValidationProperties(&definition, "p");
  return journal.validation;
}

// 25.4 millimetre is 0.0254 m and 2 kilonewton is 2000 N. The prefix of a square metre applies
// before squaring, so 3 millisquare metre is 3 × (0.001 m)² = 3e-06 m². HRC is no SI unit, so its
// number stays 55 and its name is also the type.
TEST(UserAttributes, EveryTypeComesBackAndALostOneFailsTheCheck) {
  const LinkedUserProperties attributes{
      .product = {{"Supplier", "Müller & Söhne", "string", "Müller & Söhne"}},
      .part = {{"Holes", "12", "integer", "12"},
               {"Ratio", "0.25", "real", "0.25"},
               {"Painted", "true", "boolean", "true"},
               {"Depth", "0.0254", "length", "25.4 millimetre", "millimetre"},
               {"Skin", "3e-06", "area", "3 millisquare metre", "millisquare metre"},
               {"Mass", "1.5", "mass", "1.5 kilogram", "kilogram"},
               {"Cure", "60", "time", "60 second", "second"},
               {"Load", "2000", "force", "2 kilonewton", "kilonewton"},
               {"Hardness", "55", "HRC", "55 HRC", "HRC"}}};
  InEverySchema(
      StepEdition::kAp203e2,
      [&](const ReadFile& out) {
        for (const UdaKind kind : {UdaKind::kProduct, UdaKind::kPart})
          VRNStepToolsUDA::WriteUserProperties(*out.model, &out[14], &out[5], kind,
                                               attributes.Of(kind));
        // This comes after the attributes, since it is given the model, the context and the part
        // but not the values.
        VRNStepToolsUDA::WriteUserValidationProperties(*out.model, &out[14], &out[5]);
      },
      [&](const ReadFile& in, const std::string&) {
        LinkedUserProperties read = VRNStepImpUDA::GetEntityLinkedUserProperties(&in[5]);
        EXPECT_EQ(read.product, attributes.product);
        EXPECT_EQ(read.part, attributes.part);
        EXPECT_EQ(Check(in[5], read), ValidationStatus::kPassed);
        // The remaining attributes are still right, so the check must notice the absence itself.
        read.part.pop_back();
        EXPECT_EQ(Check(in[5], read), ValidationStatus::kFailed);
      });
}

// The entities passed in belong to the model of `out`, so the instance count of the empty model
// shows only what the exporters add to it, which must be nothing. Each loss is told once, under
// its own key.
TEST(PropertyExport, SchemaWithoutPropertiesSaysWhatIsLost) {
  const Journal journal;
  const ReadFile out = ReadData(kPart, StepEdition::kAp203);
  SdaiModel model("out", InfoOf(StepEdition::kAp203).dictionary);
  VRNStepWriteServices::CreeGvp(model, &out[14], &out[6], {.volume = 1}, "p", GvpOwner::kPart);
  VRNStepToolsUDA::WriteUserProperties(model, &out[14], &out[5], UdaKind::kPart, {{"a", "b"}});
  EXPECT_EQ(model.InstanceCount(), 0);
  EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Exp.NoValidationProperties").size(), 1);
  EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Exp.NoAttributes").size(), 1);
}

}  // namespace
}  // namespace pelorin

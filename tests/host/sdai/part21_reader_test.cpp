/*
 * Checks the reader of STEP exchange files on short texts: tokens, string escapes, numbers,
 * scopes, complex instances, and what is tolerated or fatal. ReadData puts a data section into a
 * whole file, while ReadText takes the file as given. What the reader can live with ends as a
 * counted warning beside a readable model; what it cannot is thrown as a VRNError with the line.
 * Several tests write the model again, to show what was kept.
 */
#include <gmock/gmock.h>

#include "host/sdai/unknown_items.h"
#include "support/exchange_text.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Optional;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;
using enum StepEdition;

TEST(Part21Reader, TakesCommentsAndLineBreaksAnywhereAndReferencesAhead) {
  // Breaks the text wherever the format lets it: a byte order mark, comments, a line end within a
  // name and within a number, and two data sections, the first of which refers to the second. The
  // number of the vertex needs more than 32 bits. Whatever follows END-ISO-10303-21 is ignored,
  // even an open quote.
  const ReadFile file = ReadText(
      "\xEF\xBB\xBFISO-10303-21; /* it's **/ HEADER;FILE_DESCRIPTION(('a','b'),'3;1');"
      "FILE_NAME('n','t',('x','y'),('o'),'p','s','z');FILE_SCHEMA(('ap242'));ENDSEC;"
      "DATA('first',('AP242'));#900000000000 = VERTEX_\r\nPOINT /* ; */ ( 'a/*\nb' , #\n2 ) "
      ";ENDSEC;"
      "DATA;#2=cartesian_point('',(+1.\n5,-2,.5e1));ENDSEC;END-ISO-10303-21;\x1A 'junk");
  EXPECT_THAT(file.Warnings(), IsEmpty());
  EXPECT_THAT(file.result.header.description, ElementsAre("a", "b"));
  EXPECT_EQ(file.result.header.author, "x, y");
  EXPECT_EQ(file.result.header.originating_system, "s");
  const SdaiAppInstance& vertex = file[900000000000];
  EXPECT_EQ(vertex.GetAttr("NAME").Text(), "a/*b");
  EXPECT_THAT(vertex.GetAttr("VERTEX_GEOMETRY").GetAttr("COORDINATES").AsAggregate().Reals(),
              Optional(ElementsAre(1.5, -2, 5)));
}

TEST(Part21Reader, TokensMayCrossThePiecesThatItReads) {
  // One comment and one string of this length, then thousands of short lines, so that the bounds
  // of the reader's pieces fall within tokens of many kinds.
  const std::string name(700'000, 'n');
  std::string data = Concat("/*", name, "*/#1=DIRECTION('", name, "',(1.));");
  for (int id = 2; id < 40'000; ++id)
    data += Concat('#', id, "=VECTOR('it''s',#", id - 1, ',', id, ".5);\n");
  const ReadFile file = ReadData(data);
  EXPECT_EQ(file[1].GetAttr("NAME").Text(), name);
  for (const SdaiAppInstance* vector : file.model->Instances().subspan(1)) {
    ASSERT_EQ(vector->GetAttr("NAME").Text(), "it's");
    // The text of #2 has "2.5", that of #3 "3.5", so a digit lost or doubled at a bound shows.
    ASSERT_EQ(vector->GetAttr("MAGNITUDE").AsReal(), vector->GetInstanceId() + 0.5);
    ASSERT_EQ(vector->GetAttr("ORIENTATION").AsInstance()->Index(), vector->Index() - 1);
  }
  EXPECT_THAT([&] { ReadData(data + "?"); }, ThrowsMessage<VRNError>(HasSubstr("line 40004:")));
}

TEST(Part21Reader, ResolvesEveryStringEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(it''s a \\)", R"(it's a \)"},
      {R"(\X\E9t\X\E9)", "été"},
      {R"(\X2\03B103B2\X0\!)", "αβ!"},
      {R"(\X4\0001F600\X0\)", "😀"},
      {R"(\X2\D83DDE00D83D\X0\)", "😀\uFFFD"},
      {R"(\S\D\S\''\PE\\S\*\PA\\S\*)", "Ä§Њª"},
      {"größe", "größe"},
      {"gr\xF6\xDF", "größ"},
      {R"(C:\Parts\X2\a.stp\)", R"(C:\Parts\X2\a.stp\)"},
  };
  for (const auto& [written, text] : cases)
    EXPECT_EQ(ReadData("#1=GROUP('" + written + "',$);")[1].GetAttr("NAME").Text(), text);
}

TEST(Part21Reader, ReadsTypedValuesEnumerationsLogicalsAndNumbersOfAnySize) {
  const ReadFile file = ReadData(
      "#1=MEASURE_WITH_UNIT(NON_STANDARD_MEASURE(2),#2);"
      "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"
      "#3=COMPOSITE_CURVE('',(),.U.);"
      "#4=DIRECTION('',(1.E308,1.E-999,99999999999999999999,4294967296,5.));");
  EXPECT_THAT(file.Warnings(), IsEmpty());
  EXPECT_EQ(file[1].GetAttr("VALUE_COMPONENT").SelectTypeName(), "NON_STANDARD_MEASURE");
  EXPECT_EQ(file[1].GetAttr("VALUE_COMPONENT").AsReal(), 2);
  EXPECT_EQ(file[1].GetAttr("UNIT_COMPONENT").GetAttr("PREFIX").AsEnumeration(), "MILLI");
  // The "*" of a derived attribute counts as no value.
  EXPECT_FALSE(file[2].TestAttr("DIMENSIONS"));
  // .U. is a logical value but no boolean, so AsBoolean gives nothing rather than false.
  EXPECT_EQ(file[3].GetAttr("SELF_INTERSECT").AsLogical(), SdaiLogical::kUnknown);
  EXPECT_EQ(file[3].GetAttr("SELF_INTERSECT").AsBoolean(), std::nullopt);
  const SdaiAggrInstance numbers = file[4].GetAttr("DIRECTION_RATIOS").AsAggregate();
  // 1.E-999 is too small for a double and becomes 0 without a warning, unlike a number that is too
  // large.
  EXPECT_THAT(numbers.Reals(), Optional(ElementsAre(1e308, 0, 1e20, 4294967296, 5)));
  // 1e308, 1e20 and 4294967296, which is 2 to the 32nd, do not fit the integer type. They give
  // nothing rather than a wrapped number.
  for (const int huge : {0, 2, 3}) EXPECT_EQ(numbers[huge].AsInteger(), std::nullopt);
  EXPECT_EQ(numbers[4].AsInteger(), 5);
}

TEST(Part21Reader, ReadsTheInstancesOfAScope) {
  // #3 lies in the scope of #2, and that in the scope of #1. Both become ordinary instances of the
  // model, so that references reach them from outside, and the export list /#3/ is passed over.
  const ReadFile file = ReadData(
      "#1=&SCOPE #2=&SCOPE #3=POINT('p');ENDSCOPE/#3/VERTEX_POINT('',#3);\n"
      "ENDSCOPE\nVERTEX_LOOP('',#2);");
  EXPECT_EQ(file[1].GetAttr("LOOP_VERTEX").GetAttr("VERTEX_GEOMETRY").GetAttr("NAME").Text(), "p");
}

TEST(Part21Reader, BuildsACombinationThatTheDictionaryDoesNotList) {
  // The parts stand out of alphabetical order as well, which gives no warning either.
  const ReadFile file = ReadData("#1=(SI_UNIT(.KILO.,.GRAM.)NAMED_UNIT(*)MASS_UNIT());", kAp214);
  EXPECT_THAT(file.Warnings(), IsEmpty());
  EXPECT_EQ(file[1].GetInstanceTypeName(), "MASS_UNIT+NAMED_UNIT+SI_UNIT");
  EXPECT_EQ(file[1].GetAttr("NAME").AsEnumeration(), "GRAM");
}

TEST(Part21Reader, CountsWhatItToleratesAndReadsTheRest) {
  // Every line but #2 has a flaw beyond the unknown entity of #1, and none of them stops the
  // reading. VECTOR #4 has four at once: a parameter too many, "$" and "*" where values belong,
  // and a number beyond the range of a double.
  const ReadFile file = ReadData(
      "#1=WIDGET(1,\"0FF\",#2);#2=WIDGET();"
      "#3=(GEOMETRIC_REPRESENTATION_ITEM()POINT()REPRESENTATION_ITEM('p')ZAP(#1));"
      "#4=VECTOR($,*,1.E999,7);#5=POLYLINE('',(#3,#77,#1));"
      "#6=ORIENTED_EDGE('',#3,*,#5,.T.);#7=(LENGTH_UNIT()SI_UNIT($,.METRE.));",
      kAp214);
  // Warnings of one kind about one name are counted together, with the first instance named:
  // WIDGET stands for #1 and #2. The number that is too large gives two, one for itself and one
  // for the required value that is then missing.
  EXPECT_THAT(
      file.Warnings(),
      testing::UnorderedElementsAre(
          "WIDGET is not an entity of the file's schema (2 times, first in #1).",
          "ZAP is not an entity of the file's schema (#3).",
          "VECTOR has the wrong number of parameters (#4).",
          "VECTOR.NAME is required, but has no value (#4).",
          "VECTOR.ORIENTATION has \"*\" where a value belongs (#4).",
          "VECTOR.MAGNITUDE is required, but has no value (#4).",
          "VECTOR holds a number that is too large (#4).",
          "POLYLINE.POINTS refers to an instance that is not in the file (#5).",
          "ORIENTED_EDGE.EDGE_START has a value where \"*\" belongs (#6).",
          "LENGTH_UNIT+NAMED_UNIT+SI_UNIT does not list each of its supertypes once (#7)."));
  // The instance keeps the name it was read with, but the dictionary does not learn it: there is
  // no definition and no extent.
  EXPECT_EQ(file[1].GetInstanceTypeName(), "WIDGET");
  EXPECT_THAT(file.model->GetEntityExtent("WIDGET"), IsEmpty());
  EXPECT_EQ(file.model->GetEntityDefinition("WIDGET"), nullptr);
  EXPECT_TRUE(file[3].IsKindOf("POINT"));
  // The missing #77 keeps its place in the list as an unset member, so the positions of the others
  // hold. Instances() skips it.
  EXPECT_EQ(file[5].GetAttr("POINTS").AsAggregate().size(), 3);
  EXPECT_THAT(file[5].GetAttr("POINTS").Instances().ToVector(), ElementsAre(&file[3], &file[1]));
  EXPECT_EQ(file[6].GetAttr("EDGE_START").AsInstance(), &file[3]);
  // Values of an unknown entity are written back as they were, the binary and the reference
  // included.
  EXPECT_THAT(WrittenData(*file.model, kAp214), HasSubstr("#1=WIDGET(1,\"0FF\",#2);"));
}

// An unknown item would be taken, and written again, for a valid one: it is unset and named.
TEST(Part21Reader, NamesAnEnumerationItemThatTheSchemaLacksAndReadsItAsUnset) {
  // MARKER is a select, whose item may stand bare, as in #6, or within the name of its type, as in
  // #5. Both are tried with a wrong item and with a right one.
  const ReadFile file = ReadData(
      "#1=SURFACE_STYLE_USAGE(.SIDEWAYS.,#2);#2=SURFACE_SIDE_STYLE('',());"
      "#3=SURFACE_STYLE_USAGE(.NEGATIVE.,#2);"
      "#4=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.SIDEWAYS.,.METRE.));"
      "#5=POINT_STYLE('',MARKER_TYPE(.SIDEWAYS.),$,$);#6=POINT_STYLE('',.SIDEWAYS.,$,$);"
      "#7=POINT_STYLE('',MARKER_TYPE(.DOT.),$,$);#8=POINT_STYLE('',.RING.,$,$);");
  EXPECT_THAT(
      file.Warnings(),
      ElementsAre(
          "SURFACE_STYLE_USAGE.SIDE holds an enumeration item that the schema lacks (#1).",
          "SI_UNIT.PREFIX holds an enumeration item that the schema lacks (#4).",
          "POINT_STYLE.MARKER holds an enumeration item that the schema lacks (2 times, first in "
          "#5)."));
  for (const auto& [flawed, attribute] : std::initializer_list<std::pair<int, const char*>>{
           {1, "SIDE"}, {4, "PREFIX"}, {5, "MARKER"}, {6, "MARKER"}}) {
    EXPECT_FALSE(file[flawed].TestAttr(attribute)) << flawed;
  }
  // The wrong items cost nothing else: the right ones are read, even in the same instance, as NAME
  // in #4.
  EXPECT_EQ(file[3].GetAttr("SIDE").AsEnumeration(), "NEGATIVE");
  EXPECT_EQ(file[4].GetAttr("NAME").AsEnumeration(), "METRE");
  EXPECT_EQ(file[7].GetAttr("MARKER").AsEnumeration(), "DOT");
  EXPECT_EQ(file[8].GetAttr("MARKER").AsEnumeration(), "RING");
  EXPECT_THAT(WrittenData(*file.model), Not(HasSubstr("SIDEWAYS")));
}

// A string, a number or an instance where an item belongs is no item, and no absent value either:
// it stays as it is, and is known to be no item.
TEST(Part21Reader, NamesAValueOfAnotherKindWhereAnItemBelongsAndKnowsItForNoItem) {
  // In place of the prefix stand a string, a number, an instance and a typed number. The "$" in #5
  // is the case to tell them from: a value that is truly absent.
  const ReadFile file = ReadData(
      "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT('MILLI',.METRE.));"
      "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(3,.METRE.));"
      "#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(#1,.METRE.));"
      "#4=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(LENGTH_MEASURE(1.E-03),.METRE.));"
      "#5=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));"
      "#6=ORIENTED_EDGE('',*,*,#7,'T');#7=ORIENTED_EDGE('',*,*,#6,.T.);");
  EXPECT_THAT(
      file.Warnings(),
      ElementsAre("SI_UNIT.PREFIX holds a value that is no enumeration item (4 times, first "
                  "in #1).",
                  "ORIENTED_EDGE.ORIENTATION holds a value that is no enumeration item (#6)."));
  // An empty item is the mark: the attribute tests as set, but its item has no name. Code that
  // looks at TestAttr alone would take it for a valid one, which is what HoldsUnknownItem is for.
  for (const auto& [flawed, attribute] : std::initializer_list<std::pair<int, const char*>>{
           {1, "PREFIX"}, {2, "PREFIX"}, {3, "PREFIX"}, {4, "PREFIX"}, {6, "ORIENTATION"}}) {
    EXPECT_TRUE(file[flawed].TestAttr(attribute)) << flawed;
    EXPECT_EQ(file[flawed].GetAttr(attribute).AsEnumeration(), "") << flawed;
    EXPECT_TRUE(HoldsUnknownItem(file[flawed], attribute)) << flawed;
  }
  EXPECT_EQ(file[1].GetAttr("PREFIX").AsString(), "MILLI");
  EXPECT_EQ(file[3].GetAttr("PREFIX").AsInstance(), &file[1]);
  EXPECT_FALSE(HoldsUnknownItem(file[5], "PREFIX"));
  EXPECT_EQ(file[7].GetAttr("ORIENTATION").AsBoolean(), true);
}

// A real with a fraction where an integer belongs is named and gives no integer, lest it be read
// truncated; a whole real is the integer. "*" where an item belongs is no item either.
TEST(Part21Reader, NamesAFractionWhereAnIntegerBelongsAndGivesNoIntegerForIt) {
  // #2 has a fraction in the degree and in one member of the multiplicities. #3 is the same curve
  // with whole reals, "3." and "4.", which draw no warning.
  const ReadFile file = ReadData(
      "#1=CARTESIAN_POINT('',(0.,0.,0.));"
      "#2=B_SPLINE_CURVE_WITH_KNOTS('',3.5,(#1,#1,#1,#1),.UNSPECIFIED.,.F.,.F.,(4,4.5),(0.,1.),"
      ".UNSPECIFIED.);"
      "#3=B_SPLINE_CURVE_WITH_KNOTS('',3.,(#1,#1,#1,#1),.UNSPECIFIED.,.F.,.F.,(4.,4),(0.,1.),"
      ".UNSPECIFIED.);"
      "#4=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(*,.METRE.));");
  EXPECT_THAT(file.Warnings(),
              UnorderedElementsAre(
                  "B_SPLINE_CURVE_WITH_KNOTS.DEGREE holds a number with a fraction where an "
                  "integer belongs (#2).",
                  "B_SPLINE_CURVE_WITH_KNOTS.KNOT_MULTIPLICITIES holds a number with a fraction "
                  "where an integer belongs (#2).",
                  "SI_UNIT.PREFIX has \"*\" where a value belongs (#4)."));
  EXPECT_EQ(file[2].GetAttr("DEGREE").AsInteger(), std::nullopt);
  EXPECT_EQ(file[2].GetAttr("DEGREE").AsReal(), 3.5);
  // One fraction is enough for the whole list to give no integers; 4 alone would hide that a
  // member is missing.
  EXPECT_EQ(file[2].GetAttr("KNOT_MULTIPLICITIES").AsAggregate().Integers(), std::nullopt);
  EXPECT_EQ(file[3].GetAttr("DEGREE").AsInteger(), 3);
  EXPECT_EQ(file[3].GetAttr("KNOT_MULTIPLICITIES").AsAggregate().Integers(),
            (std::vector<int>{4, 4}));
  // The "*" is warned of as a missing value, yet the attribute still counts as holding something
  // that is no item.
  EXPECT_TRUE(HoldsUnknownItem(file[4], "PREFIX"));
}

TEST(Part21Reader, FailsWithFileLineAndReason) {
  const std::string whole = FileText("#1=POINT('p');");
  // 99999999999999999999 is beyond even 64 bits. The 100,000 open brackets must meet the limit of
  // 64 levels, not the end of the stack.
  const std::pair<std::string, std::string> cases[] = {
      {"", "in.stp is empty."},
      {"solid cube\n", "line 1: this is not a STEP file"},
      {whole.substr(0, whole.find("p')")), "line 6: the file ends inside a string"},
      {whole.substr(0, whole.rfind("\nEND-ISO")), "line 7: the file ends where"},
      {FileText("#1=POINT('');\n#1=POINT('');"), "line 7: instance #1 is defined twice"},
      {FileText("\n\n#1=POINT('' 5);"), R"x(line 8: expected "," or ")", found "5")x"},
      {FileText("#1=POINT(1.2.3);"), "expected a number"},
      {FileText("#1=POINT(.A);"), "an enumeration item is malformed"},
      {FileText("#1=();"), "expected an entity name"},
      {FileText("/* no end"), "the file ends inside a comment"},
      {FileText("#99999999999999999999=POINT('');"), "an instance number is too large"},
      {FileText("#1=POINT" + std::string(100'000, '(')), "nested more than 64 deep"},
      {ReplaceAll(whole, InfoOf(kAp242).file_schema, "IFC4"), "its schema, IFC4, is none of"},
  };
  // ThrowsMessage needs something to call without arguments, so the text is bound to ReadText
  // beforehand.
  for (const auto& [text, reason] : cases)
    EXPECT_THAT(std::bind(ReadText, text), ThrowsMessage<VRNError>(HasSubstr(reason)));
}

TEST(Part21Reader, StopsWhenAskedTo) {
  const Scratch scratch;
  SdaiModel model("m", InfoOf(kAp242).dictionary);
  // The data is nothing but a million blanks, so the reader has to ask for leave to go on between
  // instances too, not just after each one.
  const std::string path = scratch.Write("a.stp", FileText(std::string(1'000'000, ' ')));
  // The callback gets the share that is done and stops the reading by giving false, here from one
  // half on. The result is an exception of its own type, so that a caller can tell it from a
  // broken file.
  EXPECT_THROW(ReadPart21(model, path, [](double done) { return done < 0.5; }), Part21Interrupted);
}

TEST(Editions, AreRecognisedByTheNamesThatRealFilesCarry) {
  // The object identifier in braces decides where there is one: the number after 214 or 442 is the
  // version, so "214 3" is kAp214e3 and "442 4" is kAp242e2. It is enough even if the name says
  // nothing, as with X. Without it the bare name gives the edition. Case, blanks and a stray full
  // stop do not matter, and of several names any may be the one that is known.
  const std::pair<std::vector<std::string>, std::optional<StepEdition>> cases[] = {
      {{"config_control_design"}, kAp203Extended},
      {{"SHAPE_APPEARANCE_LAYER_MIM", "CONFIG_CONTROL_DESIGN"}, kAp203Extended},
      {{"CONFIGURATION_CONTROL_3D_DESIGN_ED2_MIM_LF { 1 0 10303 403 1 1 4}"}, kAp203e2},
      {{"AUTOMOTIVE_DESIGN_CC1 { 1 2 10303 214 -1 1 3  2}"}, kAp214},
      {{"CONFIG_CONTROL_DESIGN", " AUTOMOTIVE_DESIGN{1 0 10303 214 3 1 1}"}, kAp214e3},
      {{"AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF"}, kAp242},
      {{"AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF. {1 0 10303 442 4 1 4 }"}, kAp242e2},
      {{"X { iso standard 10303 part(442) version(2) }"}, kAp242e2},
      {{"STRUCTURAL_FRAME_SCHEMA", ""}, std::nullopt},
  };
  for (const auto& [names, edition] : cases)
    EXPECT_EQ(RecogniseEdition(names), edition) << names[0];
}

TEST(PublishedSchemas, SavedViewKeepsTheNameOfItsRepresentation) {
  // The parts are already in sorted order, so the text can be compared with what is written.
  // CHARACTERIZED_OBJECT has a NAME too, but derived, as its "*" tells; asking for NAME must pass
  // over it and give the one of REPRESENTATION.
  const std::string view =
      "#1=(CHARACTERIZED_OBJECT(*,*)CHARACTERIZED_REPRESENTATION()DRAUGHTING_MODEL()"
      "REPRESENTATION('Front',(#1),#1));";
  for (const StepEdition edition : {kAp242, kAp242e2}) {
    const ReadFile file = ReadData(view, edition);
    EXPECT_THAT(file.Warnings(), IsEmpty());
    EXPECT_EQ(file[1].GetAttr("NAME").Text(), "Front");
    EXPECT_EQ(WrittenData(*file.model, edition), view);
  }
}

TEST(PublishedSchemas, ParametersStandInTheirPublishedOrder) {
  // Both supertypes have a NAME, so the qualified names are needed to see which parameter went
  // where. If the two were swapped, no warning would tell.
  const ReadFile ap242 =
      ReadData("#1=CARTESIAN_TRANSFORMATION_OPERATOR_3D('item','map',$,$,$,#1,2.,$);");
  EXPECT_THAT(ap242.Warnings(), IsEmpty());
  EXPECT_EQ(ap242[1].GetAttr("REPRESENTATION_ITEM.NAME").Text(), "item");
  EXPECT_EQ(ap242[1].GetAttr("FUNCTIONALLY_DEFINED_TRANSFORMATION.NAME").Text(), "map");

  // One of the last two parameters is set and the other is not, so TestAttr shows that the start
  // date comes first.
  const ReadFile ap203 = ReadData("#1=DATED_EFFECTIVITY('',#1,$);", kAp203);
  EXPECT_TRUE(ap203[1].TestAttr("EFFECTIVITY_START_DATE"));
}

TEST(PublishedSchemas, Ap203FileKeepsItsColoursAndEveryKindOfFace) {
  // #1, a colour, fills places meant for other entities without a warning: the reader does not
  // judge what kind of instance a reference leads to. That keeps the text short.
  const ReadFile file = ReadData(
      "#1=COLOUR_RGB('',1.,0.5,0.);#2=DEGENERATE_TOROIDAL_SURFACE('',#1,1.,2.,.T.);"
      "#3=BOUNDED_SURFACE_CURVE('',#1,(#2),.CURVE_3D.);"
      "#4=PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)));",
      kAp203);
  EXPECT_THAT(file.Warnings(), IsEmpty());
  EXPECT_EQ(file[1].GetAttr("GREEN").AsReal(), 0.5);
  EXPECT_TRUE(file[2].IsKindOf("TOROIDAL_SURFACE"));
  EXPECT_EQ(file[2].GetAttr("SELECT_OUTER").AsBoolean(), true);
  EXPECT_TRUE(file[3].IsKindOf("SURFACE_CURVE"));
}

}  // namespace
}  // namespace pelorin

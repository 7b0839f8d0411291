// Graphic PMI read through the real host: what arrives in the part, in the report and in the
// checks of validation properties.
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>

#include "host/base/registry.h"
#include "host/document/annotations.h"
#include "host/document/document.h"
#include "host/document/exact_part.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/report.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/settings.h"
#include "support/test_files.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

// The bound is strict, and a distance that is not a number compares false and so fails. The
// point's coordinates go to the listener, so that a failure shows where the point really was.
MATCHER_P2(IsNear, point, tolerance, "") {
  *result_listener << arg.x << ' ' << arg.y << ' ' << arg.z;
  return Distance(arg, point) < tolerance;
}

// Gives a shared empty set when the document has no annotations, so that callers can check sizes
// without a null check. A test that must tell "none read" from "an empty set" has to look at the
// document's pointer itself. The reference points into `imported` and must not outlive it.
const AnnotationSet& AnnotationsOf(const Imported& imported) {
  static const AnnotationSet kNone;
  const auto& annotations = imported.document->content.annotations;
  return annotations ? *annotations : kNone;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// Writes the instances that a part's annotations need, as another system would.
class PmiFile {
 public:
  // Adds the part first, as the other instances refer to its context, shape and representation,
  // and then a draughting model with the word ITEMS where its list belongs. The model is complete
  // only after Finish has replaced that word, so a test fills `items` first and calls Finish last.
  explicit PmiFile(StepEdition edition = StepEdition::kAp214,
                   StepBuilder::Unit unit = StepBuilder::Unit::kMillimetre)
      : file(edition) {
    part = file.Part("block", 10, unit);
    // Captures the reference before "=FACE_SURFACE", such as "#31". The pattern and the text are
    // named variables because the iterator keeps pointing at both while it runs; a temporary text
    // would be gone after the loop's first part.
    const std::regex face(R"((#\d+)=FACE_SURFACE)");
    const std::string text = file.Text();
    for (std::sregex_iterator it(text.begin(), text.end(), face), end; it != end; ++it)
      faces.push_back((*it)[1]);
    model = file.Add("DRAUGHTING_MODEL('',(ITEMS)," + part.context + ")");
  }

  // Each point adds ",#n" to the list and substr(1) drops the first comma, so ",#5,#6" becomes
  // "#5,#6". At least one point is needed, as substr(1) of an empty string throws. The coordinates
  // are written as given, in whatever unit the model's context has.
  std::string Polyline(const std::vector<VRNMathPoint>& points) {
    std::string list;
    for (const VRNMathPoint& point : points) list += ',' + file.Point(point);
    return file.Add("POLYLINE('',(" + list.substr(1) + "))");
  }

  // An occurrence presented by a geometric curve set, listed by the draughting model.
  std::string CurveAnnotation(const std::string& name, const std::string& item_name,
                              const std::string& elements, const std::string& colour = "") {
    // The set carries `item_name`, from which the annotation gets its type, while `name` goes into
    // the occurrence and becomes the annotation's name. With "Linear Size.1" and "Linear
    // Dimension" the import gives a linear dimension called "Linear Size.1".
    const std::string set = file.Add("GEOMETRIC_CURVE_SET('" + item_name + "',(" + elements + "))");
    std::string styles = "()";
    // Without a colour the style list stays "()", and the occurrence is written with no style at
    // all.
    if (!colour.empty()) {
      const std::string font = file.Add("DRAUGHTING_PRE_DEFINED_CURVE_FONT('dashed')");
      const std::string style =
          file.Add("CURVE_STYLE(''," + font + ",POSITIVE_LENGTH_MEASURE(0.5)," + colour + ")");
      styles = "(" + file.Add("PRESENTATION_STYLE_ASSIGNMENT((" + style + "))") + ")";
    }
    // A complex instance lists its partial entities in alphabetical order, as the exchange format
    // requires, so a further one has to go in its proper place. The returned reference is what
    // Link, State and SavedView take as their annotation.
    const std::string occurrence = file.Add("(ANNOTATION_OCCURRENCE()CHARACTERIZED_OBJECT('" +
                                            name + "','')REPRESENTATION_ITEM('" + name +
                                            "')STYLED_ITEM(" + styles + "," + set + "))");
    items.push_back(occurrence);
    return occurrence;
  }

  // A callout of one content.
  std::string Callout(const std::string& name, const std::string& item_name,
                      const std::string& elements) {
    // Here the name stands on the callout and the type on the curve set, while the occurrence
    // between them is nameless. Only the callout goes into `items`. Empty `elements` give a set
    // with an empty list, which the tests use for an annotation that has nothing to draw.
    const std::string set = file.Add("GEOMETRIC_CURVE_SET('" + item_name + "',(" + elements + "))");
    const std::string occurrence = file.Add("ANNOTATION_CURVE_OCCURRENCE('',(),"s + set + ")");
    const std::string callout = file.Add("DRAUGHTING_CALLOUT('" + name + "',(" + occurrence + "))");
    items.push_back(callout);
    return callout;
  }

  // A tessellated occurrence whose set is placed at the origin, with one line of three points.
  std::string PlacedOccurrence(const std::string& name, const VRNMathPoint& origin) {
    // The points are relative to the placement: with the origin (20, 0, 10) the third one, (4, 3,
    // 0), lies at (24, 3, 10) in the part. The strip's indexes count from 1, and its two segments
    // are 4 and 3 long. The occurrence is not added to `items`; the caller puts it into a callout
    // first.
    const std::string points =
        file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(4.,0.,0.),(4.,3.,0.)))");
    const std::string curves = file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,3)))");
    const std::string set =
        file.Add("(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(" +
                 file.Frame(origin) + ")REPRESENTATION_ITEM('" + name +
                 "')TESSELLATED_GEOMETRIC_SET((" + curves + "))TESSELLATED_ITEM())");
    return file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('',()," + set + ")");
  }

  // Through one shape aspect for each face, and a composite over them when there are several.
  void Link(const std::string& annotation, const std::vector<size_t>& face_numbers) {
    // Needs at least one face number, since front() is taken below, and throws for a number beyond
    // the part's faces. For {0, 1} it writes two aspects, a composite, a relationship from the
    // composite to each aspect, and one association that names the composite. For a single face
    // the association names the aspect itself.
    std::vector<std::string> aspects;
    for (const size_t number : face_numbers) {
      const std::string aspect = file.Add("SHAPE_ASPECT('',''," + part.shape + ",.T.)");
      file.Add("GEOMETRIC_ITEM_SPECIFIC_USAGE('',''," + aspect + "," + part.representation + "," +
               faces.at(number) + ")");
      aspects.push_back(aspect);
    }
    std::string linked = aspects.front();
    if (aspects.size() > 1) {
      linked = file.Add("COMPOSITE_SHAPE_ASPECT('',''," + part.shape + ",.T.)");
      for (const std::string& aspect : aspects)
        file.Add("SHAPE_ASPECT_RELATIONSHIP('',''," + linked + "," + aspect + ")");
    }
    file.Add("DRAUGHTING_MODEL_ITEM_ASSOCIATION('',''," + linked + "," + model + "," + annotation +
             ")");
  }

  // A "pmi validation property" of the annotation.
  void State(const std::string& annotation, const std::string& items_of_property) {
    // Writes the chain from the values to their owner: a representation of the items, a property
    // of the owner, and the link between the two. `items_of_property` is a list of references
    // separated by commas. The owner need not be an annotation: the tests of counts pass the
    // part's shape or a draughting model.
    const std::string representation =
        file.Add("REPRESENTATION('',(" + items_of_property + ")," + part.context + ")");
    const std::string property =
        file.Add("PROPERTY_DEFINITION('pmi validation property',''," + annotation + ")");
    file.Add("PROPERTY_DEFINITION_REPRESENTATION(" + property + "," + representation + ")");
  }

  std::string LengthItem(const std::string& name, double length) {
    // Measure writes its item under the name "length measure", which is replaced by the name that
    // the check goes by. The item has a unit of its own: a line of 10 in an inch model agrees with
    // a stated 254.
    const std::string item = file.Measure("LENGTH", length);
    file.Edit(item, "length measure", name);
    return item;
  }

  // A saved view that shows the items, related to the draughting model.
  void SavedView(const std::string& name, const std::string& items) {
    // The asterisks stand for attributes that the complex instance derives from elsewhere, here
    // the view's name and description. The relationship names the view first and the draughting
    // model second.
    const std::string view = file.Add(
        "(CHARACTERIZED_OBJECT(*,*)CHARACTERIZED_REPRESENTATION()DRAUGHTING_MODEL()"
        "REPRESENTATION('" +
        name + "',(" + items + ")," + part.context + "))");
    file.Add("MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP('',''," + view + "," + model + ")");
  }

  // The draughting model gets its items.
  StepBuilder& Finish() {
    // With no items the word ITEMS gives way to nothing, which leaves the valid empty list "()".
    // An item added after this call never reaches the model. The result refers to a member, so it
    // must be used while the PmiFile lives.
    std::string list;
    for (const std::string& item : items) list += ',' + item;
    file.Edit(model, "ITEMS", list.empty() ? "" : list.substr(1));
    return file;
  }

  StepBuilder file;
  BuiltProduct part;
  // References to the part's faces in the order of the text. Link takes positions in this list,
  // from 0.
  std::vector<std::string> faces;
  // The model that Finish fills and that Link and SavedView refer to. A test that writes a second
  // model can point this at it, as long as it does so before those calls.
  std::string model;
  // What the model will list, in this order. CurveAnnotation and Callout append to it, and a test
  // may add its own entries or take one out again.
  std::vector<std::string> items;
};

class CorpusPmi : public testing::TestWithParam<std::string> {};

TEST_P(CorpusPmi, MatchesTheTotalsOfAnotherProgramAndPassesItsOwnChecks) {
  REQUIRE_TEST_DATA();
  // The settings are not handed to the import, so they have to be made and changed before
  // `Imported` is constructed. The same order is kept in each test that changes them.
  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  // The expected totals are looked up by file name, so every name given to the suite needs an
  // entry in expected.json. The entry is copied, as the parsed document is a temporary that ends
  // with this statement.
  const nlohmann::json expected =
      nlohmann::json::parse(std::ifstream(Corpus("expected.json")))[GetParam()];
  const Imported imported(Corpus(GetParam()));
  const AnnotationSet& set = AnnotationsOf(imported);
  EXPECT_EQ(set.annotations.size(), expected["annotations"].get<size_t>());
  EXPECT_EQ(set.saved_views.size(), expected["saved_views"].get<size_t>());
  // The indentation and the line break are part of the piece, so that only the opening line of a
  // block is counted. There must be one block for each annotation.
  EXPECT_EQ(CountOf(imported.journal.report, "    <QAN>\n"), set.annotations.size());
  EXPECT_EQ(imported.journal.validation, ValidationStatus::kPassed);
  EXPECT_THAT(imported.journal.report, HasSubstr("PMI check of the part: passed"));
  EXPECT_THAT(imported.journal.report, Not(HasSubstr("FAILED")));
}

// Each value serves both as the name of a corpus file and as the key of its totals.
INSTANTIATE_TEST_SUITE_P(HandWritten, CorpusPmi,
                         testing::Values("pmi_block_ap242.stp", "pmi_block_ap214.stp"));

TEST(CorpusPmiChecks, AFalsifiedLengthFailsAndACountThatIsNotStatedIsNotCompared) {
  REQUIRE_TEST_DATA();
  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  std::ifstream input(Corpus("pmi_block_ap242.stp"));
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  // Changes the length that the file states for "Length 40" and leaves its drawing alone, so found
  // and stated lengths no longer agree.
  text = std::regex_replace(text, std::regex(R"(LENGTH_MEASURE\(104\.\))"), "LENGTH_MEASURE(110.)");
  // The part no longer states how many views it has.
  text = std::regex_replace(text, std::regex(R"(\(#295,#296\))"), "(#295)");
  // Declared before `imported`, so that it is destroyed after it.
  const Scratch scratch;
  const Imported imported(scratch.Write("falsified.stp", text));
  EXPECT_EQ(imported.journal.validation, ValidationStatus::kFailed);
  EXPECT_THAT(imported.journal.report,
              HasSubstr("PMI check of Length 40 (linear dimension): FAILED"));
  EXPECT_THAT(imported.journal.report, HasSubstr("Annotations: 4 found, 4 stated"));
  EXPECT_THAT(imported.journal.report, Not(HasSubstr("Saved views:")));
}

// A stated length whose value is no number, typed or not, is stated all the same, and fails.
TEST(PmiImport, AStatedCurveLengthThatIsNoNumberFailsAndSaysWhy) {
  // A string inside a typed value, a bare string, and an unset value. Each keeps the item and its
  // name, so the length counts as stated and the check must fail instead of being passed over.
  for (const std::string value : {"LENGTH_MEASURE('long')", "'long'", "$"}) {
    SCOPED_TRACE(value);
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    PmiFile pmi;
    const std::string annotation =
        pmi.CurveAnnotation("L", "Linear Dimension", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
    const std::string length = pmi.LengthItem("polyline curve length", 10);
    // The text to be replaced has to be spelled just as Measure writes the number, hence the same
    // count of decimals here.
    pmi.file.Edit(length, Concat("LENGTH_MEASURE(", FormatFixed(10, 9), ")"), value);
    pmi.State(annotation, length);
    const Imported imported(pmi.Finish());
    EXPECT_THAT(imported.journal.report,
                HasSubstr("Length of curves:      the stated value is not a number"));
    EXPECT_EQ(imported.journal.validation, ValidationStatus::kFailed);
  }
}

// A stated length is read in every form that other systems give it in: as a value, or as a measure
// whose unit is none, then in the unit of its context. A centre is three numbers. The part is in
// inches, and its line 10 inches long.
TEST(PmiImport, AStatedCurveLengthIsReadInEveryFormAndACentreThatIsNoPointFails) {
  // Each case has the items that are stated and what the report says of them. The line of 10 in is
  // 254 mm long with its middle at (5, 0, 0) in, so a stated 12 in is off by 2 in, which is 50.8
  // mm. A bar separates two items of one case, and the word MILLIMETRE stands for a unit written
  // later. The unit #99999 names no instance and is treated like the unset one.
  const std::pair<std::string, std::string> cases[] = {
      {"MEASURE_REPRESENTATION_ITEM('polyline curve length',LENGTH_MEASURE(254.),MILLIMETRE)",
       "Length of curves:      off by 0"},
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(10.))",
       "Length of curves:      off by 0"},
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(12.))",
       "Length of curves:      off by 50.8 mm"},
      {"MEASURE_REPRESENTATION_ITEM('polyline curve length',LENGTH_MEASURE(10.),$)",
       "Length of curves:      off by 0"},
      {"MEASURE_REPRESENTATION_ITEM('polyline curve length',LENGTH_MEASURE(10.),#99999)",
       "Length of curves:      off by 0"},
      {"CARTESIAN_POINT('polyline centre point',(5.,0.,0.))", "Centroid of curves:    off by 0"},
      {"CARTESIAN_POINT('polyline centre point',(5.,0.))",
       "Centroid of curves:    the stated value is not a number"},
      {"CARTESIAN_POINT('polyline centre point',(5.,'0',0.))",
       "Centroid of curves:    the stated value is not a number"},
      // An item that the name makes a length, but in another form, is a length that is no number.
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',AREA_MEASURE(10.))",
       "Length of curves:      the stated value is not a number"},
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',10.)",
       "Length of curves:      the stated value is not a number"},
      {"REAL_REPRESENTATION_ITEM('polyline curve length',10.)",
       "Length of curves:      the stated value is not a number"},
      {"DESCRIPTIVE_REPRESENTATION_ITEM('polyline curve length','10')",
       "Length of curves:      the stated value is not a number"},
      // Stated twice, it is one value, or two that differ.
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(10.))|"
       "VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(10.))",
       "Length of curves:      off by 0"},
      {"VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(12.))|"
       "VALUE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(10.))",
       "Length of curves:      the stated values differ"},
      {"CARTESIAN_POINT('polyline centre point',(5.,0.,0.))|"
       "CARTESIAN_POINT('polyline centre point',(6.,0.,0.))",
       "Centroid of curves:    the stated values differ"},
  };
  for (const auto& [item, said] : cases) {
    SCOPED_TRACE(item);
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    PmiFile pmi(StepEdition::kAp242, StepBuilder::Unit::kInch);
    const std::string annotation =
        pmi.CurveAnnotation("L", "Linear Dimension", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
    const std::string millimetre =
        pmi.file.Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    std::string labels;
    // Each piece becomes an instance of its own and the references are joined with commas, so a
    // case with a bar states the same quantity twice in one representation. A piece without the
    // word MILLIMETRE goes through unchanged.
    for (const std::string_view each : Split(item, "|"))
      labels += (labels.empty() ? "" : ",") +
                pmi.file.Add(ReplaceAll(std::string(each), "MILLIMETRE", millimetre));
    pmi.State(annotation, labels);
    const Imported imported(pmi.Finish());
    // The status follows from the message: only one that ends with "off by 0" passes. "off by 50.8
    // mm", differing values and values that are no numbers all fail.
    EXPECT_THAT(imported.journal.report, HasSubstr(said));
    EXPECT_EQ(imported.journal.validation,
              said.ends_with("off by 0") ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

TEST(PmiImport, PolylineDimensionWithoutPlaneIsMeasuredLinkedAndChecked) {
  // The line is 10 + 10 = 20 long, so the first value passes and the second fails. What is read
  // does not depend on the stated value, so the checks of the annotation are the same in both
  // rounds.
  for (const double stated : {20.0, 25.0}) {
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    PmiFile pmi;
    const std::string line = pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const std::string annotation = pmi.CurveAnnotation("Linear Size.1", "Linear Dimension", line);
    pmi.Link(annotation, {0, 1});
    pmi.State(annotation, pmi.LengthItem("polyline curve length", stated));
    const Imported imported(pmi.Finish());

    const AnnotationSet& set = AnnotationsOf(imported);
    ASSERT_THAT(set.annotations, SizeIs(1));
    const Annotation& dimension = set.annotations[0];
    EXPECT_EQ(dimension.type.subtype, "QVEX_QAN_SUBTYPE_LinearDimension");
    EXPECT_EQ(dimension.name, "Linear Size.1");
    EXPECT_THAT(dimension.links, SizeIs(2));
    EXPECT_THAT(imported.journal.report,
                HasSubstr("The annotation \"Linear Size.1\" is placed in no annotation plane."));
    // The centroid is weighted by length. The segments have their middles at (5, 0) and (10, 5)
    // and are equally long, which gives (7.5, 2.5), whereas the mean of the three points would be
    // (6.67, 3.33). GEO counts the two linked faces.
    EXPECT_THAT(imported.journal.report,
                HasSubstr("<POL>1</POL> <LN>20</LN> <GEO>2</GEO>\n"
                          "          <CNT><X>7.5</X><Y>2.5</Y><Z>0</Z></CNT>"));
    // The plane goes through the points, so they come back where they were.
    const AnnotationDrawing& drawing = dimension.drawing;
    // The points of a drawing are coordinates in its plane, so they have to go through EvalPoint
    // before they can be compared with those of the file.
    ASSERT_THAT(drawing.items, SizeIs(1));
    const auto& points = std::get<AnnotationPolyline>(drawing.items[0].shape).points;
    ASSERT_THAT(points, SizeIs(3));
    EXPECT_THAT(drawing.plane.EvalPoint(points[2]), IsNear(VRNMathPoint{10, 10, 0}, 1e-5));
    EXPECT_EQ(imported.journal.validation,
              stated == 20 ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

TEST(PmiImport, AnAnnotationsTextArrivesOnlyWhileItIsAskedFor) {
  for (const bool asked : {false, true}) {
    // The optional lets one body run with and without the variable. When it is set it lives to the
    // end of the round, and so throughout the import.
    std::optional<ScopedVariable> variable;
    if (asked) variable.emplace("VRNDXSTEPQAN_UnicodeString", "1");
    PmiFile pmi;
    const std::string annotation =
        pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
    // The text is taken from the property's descriptive item whatever that item is called, hence
    // the arbitrary name.
    pmi.State(annotation, pmi.file.Add("DESCRIPTIVE_REPRESENTATION_ITEM('any name','Hello')"));
    const Imported imported(pmi.Finish());
    ASSERT_THAT(AnnotationsOf(imported).annotations, SizeIs(1));
    EXPECT_EQ(AnnotationsOf(imported).annotations[0].text, asked ? "Hello" : "");
  }
}

TEST(PmiImport, EachDraughtingModelsAnnotationsAreInTheUnitOfItsOwnContext) {
  using Unit = StepBuilder::Unit;
  // The first case converts with the part's own unit: 10 in are 254 mm. In the second, an empty
  // inch model stands ahead of the one that holds the line, and 10 must stay 10 mm. In the third,
  // only the annotations are in inches: 4.094 * 25.4 = 103.9876. Taking the unit from the part or
  // from the first model would fail one of the last two.
  struct Case {
    Unit part;
    std::optional<Unit> empty_model_ahead;
    std::optional<Unit> annotations_own;  // the draughting model's context, when not the part's
    double length;                        // of the line, in the unit of its model
    double millimetres;
  };
  for (const Case& c :
       {Case{Unit::kInch, {}, {}, 10, 254}, Case{Unit::kMillimetre, Unit::kInch, {}, 10, 10},
        Case{Unit::kMillimetre, {}, Unit::kInch, 4.094, 103.9876}}) {
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    PmiFile pmi(StepEdition::kAp214, c.part);
    if (c.empty_model_ahead) {
      // The first draughting model is empty, in a context of its own.
      const std::string context = pmi.file.Context(*c.empty_model_ahead);
      // The whole "(ITEMS),context" is replaced, so the first model loses its placeholder as well.
      // `pmi.model` is then moved to a new model, which makes Finish fill that one.
      pmi.file.Edit(pmi.model, "(ITEMS)," + pmi.part.context, "()," + context);
      pmi.model = pmi.file.Add("DRAUGHTING_MODEL('',(ITEMS)," + pmi.part.context + ")");
    }
    if (c.annotations_own)
      pmi.file.Edit(pmi.model, pmi.part.context, pmi.file.Context(*c.annotations_own));
    const std::string annotation =
        pmi.CurveAnnotation("line", "label", pmi.Polyline({{0, 0, 0}, {c.length, 0, 0}}));
    // Stated in millimetres whatever the unit of the model, so the check passes only if the drawn
    // length was converted with the right unit.
    pmi.State(annotation, pmi.LengthItem("polyline curve length", c.millimetres));
    const Imported imported(pmi.Finish());
    EXPECT_THAT(imported.journal.report,
                HasSubstr(Concat("<POL>1</POL> <LN>", c.millimetres, "</LN>")));
    EXPECT_EQ(imported.journal.validation, ValidationStatus::kPassed);
  }
}

// A draughting model's unit that cannot be read is said, with the one that takes its place: the
// part's length unit, and the angle unit that its name gives. A line 10 long and a quarter of a
// circle of radius 1 are drawn in the model's units; the part is in inches.
TEST(PmiImport, ADraughtingModelsUnitThatCannotBeReadIsSaidWithTheOneThatIsTaken) {
  // The unreadable centimetre gives its prefix as a string, 'CENTI', where an enumeration value,
  // .CENTI., belongs. The unreadable degree has a conversion factor of 0. FACTOR and NONE in its
  // text stand for instances that are written in the loop below.
  const std::string centimetre = "(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.))";
  const std::string no_centimetre = "(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT('CENTI',.METRE.))";
  const std::string radian = "(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))";
  const std::string no_degree =
      "(CONVERSION_BASED_UNIT('DEGREE',FACTOR)NAMED_UNIT(NONE)"
      "PLANE_ANGLE_UNIT())";
  constexpr double kQuarter = std::numbers::pi / 2;
  // Lengths are expected in millimetres. In centimetres the line of 10 gives 100 and the arc 10 *
  // pi / 2, about 15.7. When the part's inch takes over they are 254 and 25.4 * pi / 2, about
  // 39.9. `quarter` is 90 for the degree case, since a quarter turn is 90 in the unit that is
  // assumed there.
  struct Case {
    std::vector<std::string> units;
    double quarter;  // the arc's end, in the model's angle unit
    double line, arc;
    std::string said;
  };
  const Case cases[] = {
      {{centimetre, radian}, kQuarter, 100, 10 * kQuarter, ""},
      {{no_centimetre, radian},
       kQuarter,
       254,
       25.4 * kQuarter,
       "has no length unit that can be read; the part's unit of 25.4 mm is assumed."},
      {{no_centimetre},
       kQuarter,
       254,
       25.4 * kQuarter,
       "has no length unit that can be read; the part's unit of 25.4 mm is assumed."},
      {{centimetre, no_degree},
       90,
       100,
       10 * kQuarter,
       "has an angle unit that cannot be read; degrees are assumed, as its name \"DEGREE\" says."},
      // A context that is missing, or none, is one whose units cannot be read.
      {{"$"},
       kQuarter,
       254,
       25.4 * kQuarter,
       "has no length unit that can be read; the part's unit of 25.4 mm is assumed."},
      {{"#99999"},
       kQuarter,
       254,
       25.4 * kQuarter,
       "has no length unit that can be read; the part's unit of 25.4 mm is assumed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    PmiFile pmi(StepEdition::kAp214, StepBuilder::Unit::kInch);
    // "$" and "#99999" are not units but take the place of the whole context reference. The list
    // of units is then empty and no context is written.
    const bool no_context = c.units.front() == "$" || c.units.front().starts_with('#');
    std::string units;
    for (const std::string& unit : no_context ? std::vector<std::string>() : c.units) {
      // The unit's text gets its references before it is added itself: first the exponents for
      // NONE, then the measure for FACTOR. Replacing changes nothing in a unit that contains
      // neither word.
      std::string text =
          ReplaceAll(unit, "NONE", pmi.file.Add("DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.)"));
      if (text.find("FACTOR") != std::string::npos) {
        const std::string factor = pmi.file.Add(
            "PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.)," + pmi.file.Add(radian) + ")");
        text = ReplaceAll(text, "FACTOR", factor);
      }
      units += (units.empty() ? "" : ",") + pmi.file.Add(text);
    }
    const std::string context =
        no_context
            ? c.units.front()
            : pmi.file.Add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((" +
                           units + "))REPRESENTATION_CONTEXT('',''))");
    // The draughting model alone moves to the new context; the part keeps its inches, which is why
    // they can take the place of a length unit that cannot be read.
    pmi.file.Edit(pmi.model, pmi.part.context, context);
    pmi.CurveAnnotation("line", "label", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
    // A circle of radius 1 trimmed from 0 to a quarter turn. Its length depends on both units, as
    // the end parameter is an angle and the radius a length.
    const std::string circle = pmi.file.Add("CIRCLE(''," + pmi.file.Frame() + ",1.)");
    pmi.CurveAnnotation(
        "arc", "label",
        pmi.file.Add(Concat("TRIMMED_CURVE('',", circle, ",(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(",
                            FormatFixed(c.quarter, 12), ")),.T.,.PARAMETER.)")));
    const Imported imported(pmi.Finish());
    EXPECT_THAT(imported.journal.report, HasSubstr(Concat("<LN>", c.line, "</LN>")));
    EXPECT_THAT(imported.journal.report, HasSubstr(Concat("<LN>", FormatGeneral(c.arc), "</LN>")));
    if (c.said.empty()) {
      EXPECT_THAT(imported.Said(), IsEmpty());
    } else {
      // Once, naming the model, however many annotations it holds.
      EXPECT_EQ(CountOf(imported.journal.report, "Representation " + pmi.model + ' ' + c.said), 1);
    }
  }
}

// The names in the order of the set, which several tests compare as a sequence.
std::vector<std::string> NamesOf(const AnnotationSet& set) {
  std::vector<std::string> names;
  for (const Annotation& annotation : set.annotations) names.push_back(annotation.name);
  return names;
}

TEST(PmiImport, EveryAnnotationOfEveryModelIsReadOnce) {
  PmiFile pmi;
  // Three points that make an L span a plane of their own, and `y` keeps the drawings apart.
  const auto line = [&](double y) { return pmi.Polyline({{0, y, 0}, {5, y, 0}, {5, y + 5, 0}}); };
  pmi.CurveAnnotation("A", "note", line(0));
  const std::string b = pmi.CurveAnnotation("B", "note", line(10));
  // CurveAnnotation has put B on the first model's list. It is taken off again, so that B is
  // reached through the second model alone.
  pmi.items.pop_back();
  // B is in a plane of a second model, and listed there again.
  const std::string surface = pmi.file.Add("PLANE(''," + pmi.file.Frame() + ")");
  const std::string plane = pmi.file.Add("ANNOTATION_PLANE('P',()," + surface + ",(" + b + "))");
  pmi.file.Add("DRAUGHTING_MODEL('',(" + plane + "," + b + ")," + pmi.part.context + ")");
  const Imported imported(pmi.Finish());
  const AnnotationSet& set = AnnotationsOf(imported);
  EXPECT_THAT(NamesOf(set), ElementsAre("A", "B"));
  ASSERT_THAT(set.views, SizeIs(1));
  // The view holds positions in the set: 1 is B. It must point at the one copy of B that was read,
  // although the second model lists B both in the plane and beside it.
  EXPECT_THAT(set.views[0].annotations, ElementsAre(1u));
}

TEST(PmiImport, AnAnnotationListedAgainIsReadInTheUnitOfTheModelWhereItIsRead) {
  using Unit = StepBuilder::Unit;
  PmiFile pmi(StepEdition::kAp214, Unit::kInch);
  const auto line = [&](double y) { return pmi.Polyline({{0, y, 0}, {10, y, 0}}); };
  pmi.CurveAnnotation("A", "note", line(0));
  const std::string b = pmi.CurveAnnotation("B", "note", line(1));
  // B is listed in the part's inch model, and again in a plane of a millimetre model, where it is
  // read: its 10 are millimetres there, while A's are inches.
  const std::string surface = pmi.file.Add("PLANE(''," + pmi.file.Frame() + ")");
  // The plane decides where B is read, even though the inch model lists it and comes first in the
  // file. Read in inches, B would be 254 long like A, and no line of 10 would be in the report.
  const std::string plane = pmi.file.Add("ANNOTATION_PLANE('P',()," + surface + ",(" + b + "))");
  pmi.file.Add("DRAUGHTING_MODEL('',(" + plane + ")," + pmi.file.Context(Unit::kMillimetre) + ")");
  const Imported imported(pmi.Finish());
  EXPECT_THAT(NamesOf(AnnotationsOf(imported)), ElementsAre("A", "B"));
  EXPECT_THAT(imported.journal.report, HasSubstr("<POL>1</POL> <LN>254</LN>"));
  EXPECT_THAT(imported.journal.report, HasSubstr("<POL>1</POL> <LN>10</LN>"));
}

TEST(PmiImport, AnnotationsThatAPlaneListsComeInThePlanesOrder) {
  PmiFile pmi;
  const auto line = [&](double y) { return pmi.Polyline({{0, y, 0}, {5, y, 0}, {5, y + 5, 0}}); };
  // The model lists B, then A, then the plane with (A, B). The annotations must come out as A, B
  // and the view's positions as 0, 1, so the plane's list counts and not the order in which the
  // model lists them.
  const std::string b = pmi.CurveAnnotation("B", "note", line(10));
  const std::string a = pmi.CurveAnnotation("A", "note", line(0));
  const std::string surface = pmi.file.Add("PLANE(''," + pmi.file.Frame() + ")");
  pmi.items.push_back(
      pmi.file.Add("ANNOTATION_PLANE('P',()," + surface + ",(" + a + "," + b + "))"));
  const Imported imported(pmi.Finish());
  const AnnotationSet& set = AnnotationsOf(imported);
  EXPECT_THAT(NamesOf(set), ElementsAre("A", "B"));
  ASSERT_THAT(set.views, SizeIs(1));
  EXPECT_THAT(set.views[0].annotations, ElementsAre(0u, 1u));
}

TEST(PmiImport, DatumTargetsComeBeforeTheirDatumAndTakeOverItsLinks) {
  // Names are told apart without regard to case, in the order as in the classification.
  for (const auto& [datum_name, target_name] :
       {std::pair{"datum", "datum target"}, std::pair{"Datum", "Datum Target"}}) {
    PmiFile pmi;
    const auto line = [&](double y) { return pmi.Polyline({{0, y, 0}, {5, y, 0}, {5, y + 5, 0}}); };
    // The file's order is A, A1, B1, X. The datum A moves to the end, while the others keep their
    // order.
    const std::string datum = pmi.Callout("A", datum_name, line(0));
    const std::string target = pmi.Callout("A1", target_name, line(10));
    const std::string lone = pmi.Callout("B1", target_name, line(20));
    const std::string unknown = pmi.Callout("X", "squiggle", line(30));
    pmi.Link(datum, {0, 1});
    pmi.Link(target, {2, 3, 4});
    // The relationship names the datum first and the target second. B1 gets no such relationship
    // and stays a target without a datum.
    pmi.file.Add("DRAUGHTING_CALLOUT_RELATIONSHIP('',''," + datum + "," + target + ")");
    const Imported imported(pmi.Finish());

    const AnnotationSet& set = AnnotationsOf(imported);
    ASSERT_THAT(set.annotations, SizeIs(4));
    const auto names = [&] {
      std::vector<std::string> list;
      for (const Annotation& annotation : set.annotations) list.push_back(annotation.name);
      return list;
    };
    EXPECT_THAT(names(), ElementsAre("A1", "B1", "X", "A")) << datum_name;
    // The datum refers to its target by position in the reordered set, where A1 is at 0.
    EXPECT_THAT(set.annotations[3].datum_targets, ElementsAre(0u));
    // The target's three links and the datum's two make five.
    EXPECT_THAT(set.annotations[0].links, SizeIs(5));
    // The relationship also changes the type: A1 becomes part of the datum, while B1, which has
    // the same name for its type, stays non-semantic with the subtype of a datum target. The
    // unknown name "squiggle" gets the subtype Noa and is reported.
    EXPECT_EQ(set.annotations[0].type.type, "QVEX_QAN_Datum");
    EXPECT_EQ(set.annotations[1].type.type, "QVEX_QAN_NonSemantic");
    EXPECT_EQ(set.annotations[1].type.subtype, "QVEX_QAN_SUBTYPE_DatumTarget");
    EXPECT_EQ(set.annotations[2].type.subtype, "QVEX_QAN_SUBTYPE_Noa");
    EXPECT_THAT(imported.journal.report,
                HasSubstr("The annotation type \"squiggle\" is not known"));
    // The report counts only the target's own links.
    EXPECT_THAT(imported.journal.report,
                HasSubstr("<ID>A1</ID>\n          <POL>1</POL> <LN>10</LN> <GEO>3</GEO>"));
  }
}

TEST(PmiImport, DamagedAnnotationsAreLeftOutAndTheSoundOnesArrive) {
  PmiFile pmi(StepEdition::kAp242);
  const std::string sound_line = pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  pmi.CurveAnnotation("sound", "note", sound_line);
  // Indexes that name no point, a strip of one point, and a face whose triangle points nowhere.
  const std::string points =
      pmi.file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.)))");
  // There are three points, so in the first strip 99 ends the line after points 1 and 2. The strip
  // (0,-5) has no valid index and (2) has just one point, and neither gives a line. One polyline
  // of two points is left.
  const std::string curves =
      pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,99,3),(0,-5),(2)))");
  // Strips and fans go through the index list (3,1,2,7). The strip (1,2,3) therefore uses the
  // points 3, 1 and 2 and is a sound triangle, while the fan's 9 lies beyond the four entries and
  // costs that triangle.
  const std::string face = pmi.file.Add("COMPLEX_TRIANGULATED_SURFACE_SET(''," + points +
                                        ",3,(),(3,1,2,7),((1,2,3)),((2,3,9)))");
  // With an empty index list the triangles name the points directly. The first one is lost through
  // point 40 and the second is kept.
  const std::string triangles =
      pmi.file.Add("TRIANGULATED_SURFACE_SET(''," + points + ",3,(),(),((1,2,40),(1,2,3)))");
  const std::string location = pmi.file.Frame({0, 0, 5});
  const std::string presentation =
      pmi.file.Add("(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(" + location +
                   ")REPRESENTATION_ITEM('label')TESSELLATED_GEOMETRIC_SET((" + curves + "," +
                   face + "," + triangles + "))TESSELLATED_ITEM())");
  const std::string broken =
      pmi.file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('broken',()," + presentation + ")");
  pmi.items.push_back(pmi.file.Add("DRAUGHTING_CALLOUT('broken',(" + broken + "))"));
  // A circle trimmed by angles far beyond any turn.
  const std::string circle = pmi.file.Add("CIRCLE(''," + pmi.file.Frame() + ",2.)");
  // The trims have to be brought to a finite arc of at most one turn. This annotation is kept,
  // unlike the next one, whose point at 1e18 makes it drop out.
  const std::string arc = pmi.file.Add("TRIMMED_CURVE(''," + circle +
                                       ",(PARAMETER_VALUE(1.E300)),(PARAMETER_VALUE(-1.E300)),.T.,"
                                       ".PARAMETER.)");
  pmi.CurveAnnotation("huge angles", "label", arc);
  // A point far beyond any part.
  pmi.CurveAnnotation("far away", "label", pmi.Polyline({{0, 0, 0}, {1e18, 0, 0}, {0, 1, 0}}));
  // A callout whose only content has no geometry.
  pmi.Callout("empty", "note", "");
  // Composite shape aspects that contain each other.
  const std::string first =
      pmi.file.Add("COMPOSITE_SHAPE_ASPECT('',''," + pmi.part.shape + ",.T.)");
  const std::string second =
      pmi.file.Add("COMPOSITE_SHAPE_ASPECT('',''," + pmi.part.shape + ",.T.)");
  // Each composite is a part of the other, so the search for linked faces must notice that it has
  // been there before. No face is ever reached, and the annotation arrives with no links.
  pmi.file.Add("SHAPE_ASPECT_RELATIONSHIP('',''," + first + "," + second + ")");
  pmi.file.Add("SHAPE_ASPECT_RELATIONSHIP('',''," + second + "," + first + ")");
  const std::string cyclic = pmi.CurveAnnotation("cyclic", "datum", sound_line);
  pmi.file.Add("DRAUGHTING_MODEL_ITEM_ASSOCIATION('',''," + first + "," + pmi.model + "," + cyclic +
               ")");
  // The annotation is related to itself as a datum to its target, which must neither duplicate nor
  // remove it.
  pmi.file.Add("DRAUGHTING_CALLOUT_RELATIONSHIP('',''," + cyclic + "," + cyclic + ")");
  const Imported imported(pmi.Finish());

  const AnnotationSet& set = AnnotationsOf(imported);
  std::vector<std::string> names;
  for (const Annotation& annotation : set.annotations) names.push_back(annotation.name);
  EXPECT_THAT(names, ElementsAre("sound", "broken", "huge angles", "cyclic"));
  EXPECT_THAT(imported.Said(), Contains("QAN_Empty"));
  ASSERT_THAT(set.annotations, SizeIs(4));
  // The first strip stops at the index that names nothing; the others are too short.
  const AnnotationDrawing& broken_drawing = set.annotations[1].drawing;
  ASSERT_THAT(broken_drawing.items, SizeIs(3));
  EXPECT_THAT(std::get<AnnotationPolyline>(broken_drawing.items[0].shape).points, SizeIs(2));
  // The items 1 and 2 are the two surface sets, after the polyline. Each keeps its one sound
  // triangle, so each fill has one loop of three points.
  for (const size_t face_item : {1u, 2u}) {
    const auto& fill = std::get<AnnotationFill>(broken_drawing.items[face_item].shape);
    ASSERT_THAT(fill, SizeIs(1));
    EXPECT_THAT(fill[0].points, SizeIs(3));
  }
  // at() and std::get throw if there is no item or it is no arc, so the test fails with an error
  // instead of reading a wrong value. The bound allows one full turn and a small margin.
  const auto& huge = std::get<PlaneArc>(set.annotations[2].drawing.items.at(0).shape);
  EXPECT_TRUE(std::isfinite(huge.start) && std::isfinite(huge.end));
  EXPECT_LE(huge.end - huge.start, VRN2PI + 0.01);
  EXPECT_TRUE(set.annotations[3].links.empty());
}

// A set whose name is left out, so that its members take the name's place, or whose members
// cannot be read, refer to nothing or draw nothing, lists nothing that can be read: its annotation
// is left out and said to be, as lost geometry, where one whose set lists no members has nothing to
// draw. Both name the annotation alike.
TEST(PmiImport, AnAnnotationWhoseSetListsNothingThatCanBeReadIsLeftOutAndSaid) {
  PmiFile pmi(StepEdition::kAp242);
  const std::string line = pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  pmi.CurveAnnotation("sound", "note", line);
  // The list of members stands where the name belongs, so the set has one attribute too few. The
  // same set is used by an occurrence and by a callout, and each of the two annotations must get
  // its own message about it.
  const std::string curves = pmi.file.Add("GEOMETRIC_CURVE_SET((" + line + "))");
  pmi.items.push_back(pmi.file.Add(
      "(ANNOTATION_OCCURRENCE()CHARACTERIZED_OBJECT('curves','')REPRESENTATION_ITEM('curves')"
      "STYLED_ITEM(()," +
      curves + "))"));
  const std::string points =
      pmi.file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(4.,0.,0.),(4.,3.,0.)))");
  const std::string tessellated =
      pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,3)))");
  const std::string nameless = pmi.file.Add("TESSELLATED_GEOMETRIC_SET((" + tessellated + "))");
  pmi.items.push_back(
      pmi.file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('meshed',()," + nameless + ")"));
  const std::string content = pmi.file.Add("ANNOTATION_CURVE_OCCURRENCE('',()," + curves + ")");
  pmi.items.push_back(pmi.file.Add("DRAUGHTING_CALLOUT('callout',(" + content + "))"));
  // Sets whose every member is lost: a curve set without its name, without its strips, or whose
  // strips name no point, a polyline without its name, and a reference to nothing.
  const std::string two_points = pmi.file.Point({0, 0, 0}) + "," + pmi.file.Point({1, 0, 0});
  // In contrast to the sets above, these have their names and their lists in the right places; it
  // is each single member that gives nothing.
  const std::string lost_sets[] = {
      "TESSELLATED_GEOMETRIC_SET('',(" +
          pmi.file.Add("TESSELLATED_CURVE_SET(" + points + ",((1,2,3)))") + "))",
      "TESSELLATED_GEOMETRIC_SET('',(" +
          pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",$)") + "))",
      "TESSELLATED_GEOMETRIC_SET('',(" +
          pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,99)))") + "))",
      "GEOMETRIC_CURVE_SET('note',(" + pmi.file.Add("POLYLINE((" + two_points + "))") + "))",
      "GEOMETRIC_CURVE_SET('note',(#9999))",
  };
  std::vector<std::pair<std::string, std::string>> lost;  // annotation, set
  for (const std::string& text : lost_sets) {
    const std::string set = pmi.file.Add(text);
    // Numbered before the entry is added, so the names run from "lost 0" to "lost 4".
    const std::string name = "lost " + std::to_string(lost.size());
    // The kind of occurrence has to fit the kind of set: a tessellated set goes into a tessellated
    // occurrence, a curve set into the complex instance that CurveAnnotation writes too.
    pmi.items.push_back(pmi.file.Add(
        text.starts_with("TESSELLATED")
            ? "TESSELLATED_ANNOTATION_OCCURRENCE('" + name + "',()," + set + ")"
            : "(ANNOTATION_OCCURRENCE()CHARACTERIZED_OBJECT('" + name +
                  "','')REPRESENTATION_ITEM('" + name + "')STYLED_ITEM((),"s + set + "))"));
    lost.emplace_back(name, set);
  }
  pmi.Callout("empty", "note", "");
  const Imported imported(pmi.Finish());

  std::vector<std::string> names;
  for (const Annotation& annotation : AnnotationsOf(imported).annotations)
    names.push_back(annotation.name);
  EXPECT_THAT(names, ElementsAre("sound"));
  // In the order in which the model lists the annotations: the three with nameless sets, then the
  // lost ones. The matchers of the lost ones compare the whole text.
  std::vector<testing::Matcher<std::string>> said = {
      "The annotation \"curves\" is left out: its set " + curves +
          " lists nothing that can be read.",
      HasSubstr("\"meshed\" is left out: its set " + nameless),
      HasSubstr("\"callout\" is left out: its set " + curves)};
  for (const auto& [name, set] : lost) {
    said.push_back("The annotation \"" + name + "\" is left out: its set " + set +
                   " lists nothing that can be read.");
  }
  EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.Imp.QAN_Unreadable"),
              testing::ElementsAreArray(said));
  // The callout whose set has an empty list gets the other message and does not appear among those
  // that cannot be read.
  EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.Imp.QAN_Empty"),
              ElementsAre("The annotation \"empty\" has no geometry and was left out."));
  EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
}

// An annotation that loses some of its members keeps the others, and each member lost is said.
TEST(PmiImport, AnAnnotationThatLosesSomeOfItsMembersKeepsTheRestAndSaysEachLost) {
  PmiFile pmi(StepEdition::kAp242);
  const std::string sound = pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const std::string two_points = pmi.file.Point({0, 0, 0}) + "," + pmi.file.Point({1, 0, 0});
  const std::string nameless = pmi.file.Add("POLYLINE((" + two_points + "))");
  // One member is sound, one exists but cannot be read, and #9999 refers to nothing. The second is
  // reported by its reference; the third has no instance to name, so it is reported by its
  // position in the set, counted from 1.
  const std::string exact_set =
      pmi.file.Add("GEOMETRIC_CURVE_SET('note',(" + sound + "," + nameless + ",#9999))");
  pmi.items.push_back(pmi.file.Add(
      "(ANNOTATION_OCCURRENCE()CHARACTERIZED_OBJECT('exact','')REPRESENTATION_ITEM('exact')"
      "STYLED_ITEM((),"s +
      exact_set + "))"));
  // The unreadable member comes first here, so a loss at the start must not end the reading of the
  // rest.
  pmi.Callout("callout", "note", nameless + "," + sound);

  const std::string points =
      pmi.file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(4.,0.,0.),(4.,3.,0.)))");
  const std::string lines = pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,3)))");
  // A curve set whose coordinates are left unset, so its strip has no points to refer to.
  const std::string pointless = pmi.file.Add("TESSELLATED_CURVE_SET('',$,((1,2)))");
  const std::string meshed_set =
      pmi.file.Add("TESSELLATED_GEOMETRIC_SET('note',(" + lines + "," + pointless + "))");
  pmi.items.push_back(
      pmi.file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('meshed',()," + meshed_set + ")"));
  const Imported imported(pmi.Finish());

  std::vector<std::pair<std::string, size_t>> kept;  // name, items
  for (const Annotation& annotation : AnnotationsOf(imported).annotations)
    kept.emplace_back(annotation.name, annotation.drawing.items.size());
  // One item each: what was lost leaves no empty item behind.
  EXPECT_THAT(kept, ElementsAre(std::pair("exact"s, 1U), std::pair("callout"s, 1U),
                                std::pair("meshed"s, 1U)));
  EXPECT_THAT(
      MessageTexts(imported.journal, "VRNStepMsg.Imp.QAN_MemberUnreadable"),
      ElementsAre(
          "The annotation \"exact\" is read without " + nameless + ", which cannot be read.",
          "The annotation \"callout\" is read without " + nameless + ", which cannot be read.",
          "The annotation \"meshed\" is read without " + pointless + ", which cannot be read."));
  EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.Imp.QAN_MemberMissing"),
              ElementsAre("The annotation \"exact\" is read without member 3 of its set " +
                          exact_set + ", which cannot be read."));
  // The message for a whole annotation left out must not appear when any member is left to draw.
  EXPECT_THAT(MessageTexts(imported.journal, "VRNStepMsg.Imp.QAN_Unreadable"), testing::IsEmpty());
  EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
}

// 1e307 in is beyond a double once in mm, and 1e307 mm beyond the reach of an annotation: either
// costs the element that holds it, and no other.
TEST(PmiImport, AValueOutOfRangeInEitherUnitCostsItsElement) {
  using Unit = StepBuilder::Unit;
  // Names the one element of the file that gets the far value; everything else stays in range.
  // `left_out` is the message expected for it.
  enum class Far { kPlacement, kPlaneOrigin, kCamera, kPolylinePoint };
  struct Case {
    Far far;
    const char* left_out;
  };
  for (const Unit unit : {Unit::kInch, Unit::kMillimetre}) {
    for (const Case& c :
         {Case{Far::kPlacement, "QAN_OutOfRange"}, Case{Far::kPlaneOrigin, "QAN_PlaneOutOfRange"},
          Case{Far::kCamera, "QAN_SavedViewOutOfRange"},
          Case{Far::kPolylinePoint, "QAN_OutOfRange"}}) {
      SCOPED_TRACE(Concat(static_cast<int>(c.far), unit == Unit::kInch ? " in inches" : " in mm"));
      PmiFile pmi(StepEdition::kAp242, unit);
      // In inches this becomes 2.54e308 mm, which is more than the largest double, about 1.8e308.
      // In millimetres it stays finite, and so has to be caught by the limit on an annotation's
      // extent.
      const VRNMathPoint far{1e307, 0, 0};
      // The far value goes into one point of "line". In the other cases that point lies at x = 10
      // and "line" is sound.
      const VRNMathPoint at = c.far == Far::kPolylinePoint ? far : VRNMathPoint{10, 0, 0};
      const std::string kept = pmi.CurveAnnotation("kept", "note", pmi.Polyline({{}, {0, 5, 0}}));
      pmi.CurveAnnotation("line", "note", pmi.Polyline({{}, at, {0, 10, 0}}));
      // The placement is far away while the set's own points are small, so the range has to be
      // checked after the placement has been applied as well.
      const std::string placed =
          pmi.PlacedOccurrence("placed", c.far == Far::kPlacement ? far : VRNMathPoint{0, 0, 5});
      pmi.items.push_back(pmi.file.Add("DRAUGHTING_CALLOUT('placed',(" + placed + "))"));
      const std::string surface = pmi.file.Add(
          "PLANE(''," + pmi.file.Frame(c.far == Far::kPlaneOrigin ? far : VRNMathPoint{}) + ")");
      // The plane lists "kept", which is in range itself. Losing the plane must not cost the
      // annotation.
      pmi.items.push_back(pmi.file.Add("ANNOTATION_PLANE('P',()," + surface + ",(" + kept + "))"));
      const std::string window = pmi.file.Add("PLANAR_BOX('',40.,30.," + pmi.file.Frame() + ")");
      const std::string volume = pmi.file.Add("VIEW_VOLUME(.PARALLEL.," + pmi.file.Point({}) +
                                              ",100.,0.,.F.,200.,.F.,.F.," + window + ")");
      const VRNMathPoint eye = c.far == Far::kCamera ? far : VRNMathPoint{0, 0, 100};
      const std::string camera =
          pmi.file.Add("CAMERA_MODEL_D3('A'," + pmi.file.Frame(eye, VRNMathVector{0, 0, -1}) + "," +
                       volume + ")");
      pmi.SavedView("V", camera + "," + kept);
      const Imported imported(pmi.Finish());

      const AnnotationSet& set = AnnotationsOf(imported);
      EXPECT_THAT(imported.Said(), Contains(c.left_out));
      EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
      // Gives 0 for the element that is out of range and 1 for any other. For a far placement the
      // set holds 1 + 0 + 1 = 2 annotations, and for a far camera 1 + 1 + 1 = 3.
      const auto is = [&](Far far) { return c.far == far ? 0u : 1u; };
      EXPECT_THAT(NamesOf(set), SizeIs(1 + is(Far::kPlacement) + is(Far::kPolylinePoint)));
      // The annotation of a plane left out keeps a plane of its own, through its first point.
      ASSERT_THAT(set.views, SizeIs(1));
      EXPECT_EQ(set.views[0].name, c.far == Far::kPlaneOrigin ? "" : "P");
      EXPECT_THAT(set.views[0].plane.GetOrigin(), IsNear(VRNMathPoint{}, 1e-9));
      // A far camera costs the whole saved view and not just its camera, so each view that is left
      // must have one.
      EXPECT_THAT(set.saved_views, SizeIs(is(Far::kCamera)));
      for (const SavedView& saved : set.saved_views) EXPECT_TRUE(saved.camera);
      EXPECT_THAT(imported.journal.report, HasSubstr("1 not transferred"));
    }
  }
}

TEST(PmiImport, SavedViewsHaveTheirCameraAnnotationsAndGeometry) {
  PmiFile pmi(StepEdition::kAp242e2);
  const std::string shown =
      pmi.CurveAnnotation("shown", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  pmi.CurveAnnotation("hidden", "note", pmi.Polyline({{0, 5, 0}, {10, 5, 0}, {10, 15, 0}}));
  // The default view shows only the first.
  const std::string default_camera =
      pmi.file.Add("CAMERA_MODEL_D2('default'," + pmi.file.Frame() + ")");
  // The default view lists "shown" but not "hidden", and that decides which annotation is visible
  // after the import. The instance that follows ties the model to its camera and marks it as the
  // default view.
  const std::string default_model = pmi.file.Add("DRAUGHTING_MODEL('default',(" + default_camera +
                                                 "," + shown + ")," + pmi.part.context + ")");
  pmi.file.Add("(CHARACTERIZED_ITEM_WITHIN_REPRESENTATION(" + default_camera + "," + default_model +
               ")CHARACTERIZED_OBJECT('default',$)DEFAULT_MODEL_GEOMETRIC_VIEW()"
               "MODEL_GEOMETRIC_VIEW()SHAPE_ASPECT('default',$," +
               pmi.part.shape + ",*))");
  const std::string window = pmi.file.Add("PLANAR_BOX('',40.,30.," + pmi.file.Frame() + ")");
  const std::string volume = pmi.file.Add("VIEW_VOLUME(.PARALLEL.," + pmi.file.Point({}) +
                                          ",100.,0.,.F.,200.,.F.,.F.," + window + ")");
  // The eye is at z = 100 and looks down. The view plane lies 100 from it, and so at z = 0, which
  // is where the target is expected.
  const std::string camera =
      pmi.file.Add("CAMERA_MODEL_D3('A'," + pmi.file.Frame({0, 0, 100}, VRNMathVector{0, 0, -1}) +
                   "," + volume + ")");
  // Views A and B show the same edge, which is a subset of the part.
  const std::string edges =
      pmi.file.Add("REPRESENTATION('edges',(" + pmi.faces[0] + ")," + pmi.part.context + ")");
  const std::string source =
      pmi.file.Add("REPRESENTATION_MAP(" + pmi.file.Frame() + "," + edges + ")");
  for (const std::string name : {"A", "B"}) {
    const std::string mapped =
        pmi.file.Add("MAPPED_ITEM(''," + source + "," + pmi.file.Frame() + ")");
    // Only view A gets the camera. View B must still arrive, with its annotations and geometry but
    // without a camera.
    pmi.SavedView(name, (name == "A"s ? camera + "," : "") + mapped + "," + shown);
  }
  const Imported imported(pmi.Finish());

  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.annotations, SizeIs(2));
  EXPECT_TRUE(set.annotations[0].visible);
  EXPECT_FALSE(set.annotations[1].visible);
  ASSERT_THAT(set.saved_views, SizeIs(2));
  const SavedView& a = set.saved_views[0];
  EXPECT_EQ(a.name, "A");
  EXPECT_THAT(a.annotations, ElementsAre(0u));
  ASSERT_TRUE(a.camera);
  EXPECT_THAT(a.camera->placement.target, IsNear(VRNMathPoint{0, 0, 0}, 1e-4));
  // The eye's distance does not come from the file's 100 but from the window: half the diagonal of
  // 40 by 30 is 25, and at a half angle of 13.5 degrees this needs 25 / tan(13.5°), about 104.1.
  const double back = 25 / std::tan(13.5 * VRNPI / 180);
  EXPECT_THAT(a.camera->placement.position, IsNear(VRNMathPoint{0, 0, back}, 1e-3));
  EXPECT_FALSE(set.saved_views[1].camera);
  ASSERT_TRUE(a.geometry && set.saved_views[1].geometry);
  EXPECT_THAT(*a.geometry, SizeIs(1));
  EXPECT_EQ(*a.geometry, *set.saved_views[1].geometry);
  // The geometry that both views show is grouped under their names.
  std::vector<std::string> sets;
  // Groups are made in the exact part as well. Since both views show the same geometry there is
  // one group, with the two names joined.
  for (const GeometricalSet& group : imported.document->content.exact->sets)
    sets.push_back(group.name);
  EXPECT_THAT(sets, Contains("A+B+"));
}

TEST(PmiImport, AViewIsClippedEvenWhenItsCameraCannotBePlaced) {
  PmiFile pmi(StepEdition::kAp242);
  const std::string shown =
      pmi.CurveAnnotation("shown", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  // The view volume lacks its window.
  const std::string volume =
      pmi.file.Add("VIEW_VOLUME(.PARALLEL.," + pmi.file.Point({}) + ",100.,0.,.F.,200.,.F.,.F.,$)");
  const std::string clipping = pmi.file.Add("PLANE(''," + pmi.file.Frame({0, 0, 7}) + ")");
  // The camera refers to the damaged volume and to the clipping plane separately. The volume costs
  // the camera, and the plane at z = 7 must still reach the view.
  const std::string camera = pmi.file.Add("CAMERA_MODEL_D3_MULTI_CLIPPING('C'," + pmi.file.Frame() +
                                          "," + volume + ",(" + clipping + "))");
  pmi.SavedView("V", camera + "," + shown);
  const Imported imported(pmi.Finish());

  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.saved_views, SizeIs(1));
  const SavedView& clipped = set.saved_views[0];
  EXPECT_FALSE(clipped.camera);
  ASSERT_TRUE(clipped.clipping_plane);
  EXPECT_THAT(clipped.clipping_plane->GetOrigin(), IsNear(VRNMathPoint{0, 0, 7}, 1e-6));
}

TEST(PmiImport, NoAnnotationsAreReadWhenTheyAreSwitchedOff) {
  TestSettings settings;
  settings.step.reading.annotations = AnnotationLevel::kNone;
  PmiFile pmi;
  pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  const Imported imported(pmi.Finish());
  // Looks at the pointer and not through AnnotationsOf, which would give an empty set in either
  // case.
  EXPECT_FALSE(imported.document->content.annotations);
  EXPECT_THAT(imported.journal.report, Not(HasSubstr("<I_QAN>")));
}

TEST(PmiImport, AnAnnotationWithoutPlaneKeepsItsShape) {
  // Neither drawing gives a plane from its first three points, as those lie on one line or
  // coincide. In the first the line also turns back, from z = 10 to z = 4, so sorting or merging
  // points would change it.
  const std::vector<std::vector<VRNMathPoint>> cases = {
      {{1, 2, 0}, {1, 2, 10}, {1, 2, 4}},               // on one line
      {{0, 0, 5}, {0, 0, 5}, {10, 0, 5}, {10, 10, 5}},  // the first two points coincide
  };
  for (const std::vector<VRNMathPoint>& drawn : cases) {
    PmiFile pmi;
    pmi.CurveAnnotation("planeless", "note", pmi.Polyline(drawn));
    const Imported imported(pmi.Finish());
    ASSERT_THAT(AnnotationsOf(imported).annotations, SizeIs(1));
    const AnnotationDrawing& drawing = AnnotationsOf(imported).annotations[0].drawing;
    ASSERT_THAT(drawing.items, SizeIs(1));
    const auto& points = std::get<AnnotationPolyline>(drawing.items[0].shape).points;
    ASSERT_THAT(points, SizeIs(drawn.size()));
    // Each point must survive the way into the plane and back in its own place. The doubled point
    // of the second case is kept too, as the sizes are equal.
    for (size_t k = 0; k < drawn.size(); ++k)
      EXPECT_THAT(drawing.plane.EvalPoint(points[k]), IsNear(drawn[k], 1e-5)) << k;
  }
}

TEST(PmiImport, WithoutBlocksInTheReportAnnotationsStillArrive) {
  TestSettings settings;
  // Switches off the blocks in the report only. The annotation must be in the document all the
  // same.
  settings.step.annotation_report = false;
  PmiFile pmi;
  pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  const Imported imported(pmi.Finish());
  EXPECT_THAT(AnnotationsOf(imported).annotations, SizeIs(1));
  EXPECT_THAT(imported.journal.report, Not(HasSubstr("<QAN>")));
}

TEST(PmiImport, PlacedCalloutsKeepTheirLeadersInPlanesOfTheirOwn) {
  PmiFile pmi(StepEdition::kAp242);
  // Both contents have a placement. The first becomes the callout's drawing, and the second a
  // leader whose plane comes from its own placement.
  const std::string main = pmi.PlacedOccurrence("note", {0, 0, 10});
  const std::string leader = pmi.PlacedOccurrence("leader", {20, 0, 10});
  pmi.items.push_back(pmi.file.Add("DRAUGHTING_CALLOUT('N1',(" + main + "," + leader + "))"));
  const Imported imported(pmi.Finish());

  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.annotations, SizeIs(1));
  const Annotation& note = set.annotations[0];
  ASSERT_THAT(note.leaders, SizeIs(1));
  EXPECT_THAT(note.drawing.items, SizeIs(1));
  EXPECT_THAT(note.leaders[0].items, SizeIs(1));
  EXPECT_THAT(note.leaders[0].plane.GetOrigin(), IsNear(VRNMathPoint{20, 0, 10}, 1e-6));
  // The points are local to each placement.
  const auto& points = std::get<AnnotationPolyline>(note.leaders[0].items[0].shape).points;
  ASSERT_THAT(points, SizeIs(3));
  // The same local point (4, 3, 0) gives (24, 3, 10) for the leader and (4, 3, 10) for the main
  // drawing. Using one plane for both would shift one of them by 20.
  EXPECT_THAT(note.leaders[0].plane.EvalPoint(points[2]), IsNear(VRNMathPoint{24, 3, 10}, 1e-5));
  EXPECT_THAT(note.drawing.plane.EvalPoint(
                  std::get<AnnotationPolyline>(note.drawing.items[0].shape).points[2]),
              IsNear(VRNMathPoint{4, 3, 10}, 1e-5));
}

TEST(PmiImport, ACalloutContentWithNothingToDrawIsNoContentThatALeaderFollows) {
  PmiFile pmi(StepEdition::kAp242);
  // The list of members is unset, so this first content has nothing to draw. If it counted as the
  // callout's main content, the placed set after it would be taken for a leader.
  const std::string nothing = pmi.file.Add("GEOMETRIC_CURVE_SET('note',$)");
  const std::string blank = pmi.file.Add("ANNOTATION_CURVE_OCCURRENCE('',()," + nothing + ")");
  const std::string points =
      pmi.file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(4.,0.,0.),(4.,3.,0.)))");
  const std::string curves = pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,3)))");
  const std::string set = pmi.file.Add(
      "(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(" +
      pmi.file.Frame({0, 0, 10}) + ")REPRESENTATION_ITEM('note')TESSELLATED_GEOMETRIC_SET((" +
      curves + "))TESSELLATED_ITEM())");
  const std::string drawn = pmi.file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('',()," + set + ")");
  pmi.items.push_back(pmi.file.Add("DRAUGHTING_CALLOUT('N1',(" + blank + "," + drawn + "))"));
  const Imported imported(pmi.Finish());

  // The placed set is the callout's own drawing, not a leader of an empty callout.
  const AnnotationSet& set_read = AnnotationsOf(imported);
  ASSERT_THAT(set_read.annotations, SizeIs(1));
  const Annotation& note = set_read.annotations[0];
  EXPECT_TRUE(note.leaders.empty());
  ASSERT_THAT(note.drawing.items, SizeIs(1));
  EXPECT_THAT(note.drawing.plane.EvalPoint(
                  std::get<AnnotationPolyline>(note.drawing.items[0].shape).points[2]),
              IsNear(VRNMathPoint{4, 3, 10}, 1e-5));
}

TEST(PmiImport, ContentsAfterALeaderAreNoPartOfTheCalloutsDrawing) {
  PmiFile pmi(StepEdition::kAp242);
  const std::string main = pmi.PlacedOccurrence("note", {0, 0, 10});
  const std::string leader = pmi.PlacedOccurrence("note", {20, 0, 10});
  // This content has no placement and comes after a leader. Its line of 9 must not be added to the
  // main drawing, which keeps its one item, nor does it make a second leader.
  const std::string after = pmi.file.Add(
      "ANNOTATION_CURVE_OCCURRENCE('',(),"s +
      pmi.file.Add("GEOMETRIC_CURVE_SET('note',(" + pmi.Polyline({{0, 0, 0}, {9, 0, 0}}) + "))") +
      ")");
  pmi.items.push_back(
      pmi.file.Add("DRAUGHTING_CALLOUT('N1',(" + main + "," + leader + "," + after + "))"));
  const Imported imported(pmi.Finish());

  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.annotations, SizeIs(1));
  EXPECT_THAT(set.annotations[0].drawing.items, SizeIs(1));
  EXPECT_THAT(set.annotations[0].leaders, SizeIs(1));
}

TEST(PmiImport, StatedCountsAreComparedWhereverTheFileStatesThem) {
  // `where` chooses the instance that the property belongs to, and `checked` and `compared` are
  // pieces of the report. The count of the first case belongs to the annotation and is checked as
  // the part's. No case allows rounding: 0.9999999 is not 1 and 1.9999999 is not 2. The value 3.E9
  // is a whole number, but larger than a signed integer of 32 bits can hold.
  struct Case {
    std::string where;
    std::string count;  // the item that states it
    std::string checked;
    std::string compared;
    ValidationStatus status;
  };
  const std::vector<Case> cases = {
      {"annotation", "INTEGER_REPRESENTATION_ITEM('number of annotations',2)",
       "PMI check of the part: FAILED", "Annotations: 1 found, 2 stated",
       ValidationStatus::kFailed},
      // A count that is no number is said to be none, and matches nothing.
      {"part", "VALUE_REPRESENTATION_ITEM('number of annotations',DESCRIPTIVE_MEASURE('one'))",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a number",
       ValidationStatus::kFailed},
      {"saved view", "DESCRIPTIVE_REPRESENTATION_ITEM('number of annotations','one')",
       "PMI check of V: FAILED", "Annotations: 1 found, the stated count is not a number",
       ValidationStatus::kFailed},
      // Every count is read in each form that a file gives it in, and is a whole number in range.
      {"part", "VALUE_REPRESENTATION_ITEM('number of annotations',COUNT_MEASURE(1.))",
       "PMI check of the part: passed", "Annotations: 1 found, 1 stated",
       ValidationStatus::kPassed},
      {"part", "INTEGER_REPRESENTATION_ITEM('number of annotations','twelve')",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a number",
       ValidationStatus::kFailed},
      {"part", "INTEGER_REPRESENTATION_ITEM('number of annotations',$)",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a number",
       ValidationStatus::kFailed},
      {"part", "INTEGER_REPRESENTATION_ITEM('number of annotations',3.E9)",
       "PMI check of the part: FAILED",
       "Annotations: 1 found, the stated count is a number out of range",
       ValidationStatus::kFailed},
      {"part", "INTEGER_REPRESENTATION_ITEM('number of annotations',1.5)",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a whole",
       ValidationStatus::kFailed},
      {"part", "VALUE_REPRESENTATION_ITEM('number of annotations',COUNT_MEASURE(0.9999999))",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a whole",
       ValidationStatus::kFailed},
      // Those of an annotation too: the placed line has two segments.
      {"tessellated", "VALUE_REPRESENTATION_ITEM('number of segments',COUNT_MEASURE(2.))",
       "PMI check of T (note): passed", "off by 0", ValidationStatus::kPassed},
      {"tessellated", "VALUE_REPRESENTATION_ITEM('number of segments',DESCRIPTIVE_MEASURE('two'))",
       "PMI check of T (note): FAILED", "the stated count is not a number",
       ValidationStatus::kFailed},
      {"tessellated", "INTEGER_REPRESENTATION_ITEM('number of segments',1.9999999)",
       "PMI check of T (note): FAILED", "the stated count is not a whole number",
       ValidationStatus::kFailed},

      // A part without annotations is compared with none.
      {"no annotation", "VALUE_REPRESENTATION_ITEM('number of annotations',COUNT_MEASURE(3.))",
       "PMI check of the part: FAILED", "Annotations: 0 found, 3 stated",
       ValidationStatus::kFailed},
      {"no annotation", "INTEGER_REPRESENTATION_ITEM('number of views',0)",
       "PMI check of the part: passed", "Saved views: 0 found, 0 stated",
       ValidationStatus::kPassed},

      // The default view counts every item it shows but its camera.
      {"default view", "INTEGER_REPRESENTATION_ITEM('number of annotations',2)",
       "PMI check of default: passed", "Annotations: 2 found, 2 stated", ValidationStatus::kPassed},
      {"default view", "DESCRIPTIVE_REPRESENTATION_ITEM('number of annotations','two')",
       "PMI check of default: FAILED", "Annotations: 2 found, the stated count is not a number",
       ValidationStatus::kFailed},

      // A whole real is a count; a description, none. A count stated again otherwise fails.
      {"part", "REAL_REPRESENTATION_ITEM('number of annotations',1.)",
       "PMI check of the part: passed", "Annotations: 1 found, 1 stated",
       ValidationStatus::kPassed},
      {"part", "DESCRIPTIVE_REPRESENTATION_ITEM('number of annotations','one')",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated count is not a number",
       ValidationStatus::kFailed},
      {"tessellated", "DESCRIPTIVE_REPRESENTATION_ITEM('number of segments','two')",
       "PMI check of T (note): FAILED", "the stated count is not a number",
       ValidationStatus::kFailed},
      {"part",
       "INTEGER_REPRESENTATION_ITEM('number of annotations',1)|"
       "INTEGER_REPRESENTATION_ITEM('number of annotations',1)",
       "PMI check of the part: passed", "Annotations: 1 found, 1 stated",
       ValidationStatus::kPassed},
      {"part",
       "INTEGER_REPRESENTATION_ITEM('number of annotations',2)|"
       "INTEGER_REPRESENTATION_ITEM('number of annotations',1)",
       "PMI check of the part: FAILED", "Annotations: 1 found, the stated counts differ",
       ValidationStatus::kFailed},
      {"tessellated",
       "INTEGER_REPRESENTATION_ITEM('number of segments',3)|"
       "INTEGER_REPRESENTATION_ITEM('number of segments',2)",
       "PMI check of T (note): FAILED", "the stated counts differ", ValidationStatus::kFailed},
  };
  for (const Case& c : cases) {
    TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    PmiFile pmi(StepEdition::kAp242e2);
    // Empty for "no annotation", where nothing is added to the model either, so that the part's
    // count is compared with 0.
    const std::string shown =
        c.where == "no annotation"
            ? ""
            : pmi.CurveAnnotation("shown", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
    // The part's shape is the owner for "part" and for "no annotation". The branches below replace
    // it for the places that need an instance of their own.
    std::string owner = c.where == "annotation" ? shown : pmi.part.shape;
    if (c.where == "tessellated") {
      // The callout is called T and its set "note", which together make the "T (note)" of the
      // report. Its line from (0, 0) over (4, 0) to (4, 3) has the two segments that are stated.
      owner = pmi.file.Add("DRAUGHTING_CALLOUT('T',(" + pmi.PlacedOccurrence("note", {0, 0, 10}) +
                           "))");
      pmi.items.push_back(owner);
    } else if (c.where == "saved view") {
      // Written out here because SavedView returns no reference, and the property needs one to the
      // view.
      owner = pmi.file.Add("DRAUGHTING_MODEL('V',(" + shown + ")," + pmi.part.context + ")");
      pmi.file.Add("MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP('',''," + owner + "," +
                   pmi.model + ")");
    } else if (c.where == "default view") {
      const std::string window = pmi.file.Add("PLANAR_BOX('',40.,30.," + pmi.file.Frame() + ")");
      const std::string volume = pmi.file.Add("VIEW_VOLUME(.PARALLEL.," + pmi.file.Point({}) +
                                              ",100.,0.,.F.,200.,.F.,.F.," + window + ")");
      const std::string camera =
          pmi.file.Add("CAMERA_MODEL_D3('default'," + pmi.file.Frame() + "," + volume + ")");
      const std::string edges =
          pmi.file.Add("REPRESENTATION('edges',(" + pmi.faces[0] + ")," + pmi.part.context + ")");
      const std::string source =
          pmi.file.Add("REPRESENTATION_MAP(" + pmi.file.Frame() + "," + edges + ")");
      const std::string geometry =
          pmi.file.Add("MAPPED_ITEM(''," + source + "," + pmi.file.Frame() + ")");
      // Lists a camera, an annotation and a mapped item. The camera does not count, which makes
      // the two that the case states.
      owner = pmi.file.Add("DRAUGHTING_MODEL('default',(" + camera + "," + shown + "," + geometry +
                           ")," + pmi.part.context + ")");
      pmi.file.Add("(CHARACTERIZED_ITEM_WITHIN_REPRESENTATION(" + camera + "," + owner +
                   ")CHARACTERIZED_OBJECT('default',$)DEFAULT_MODEL_GEOMETRIC_VIEW()"
                   "MODEL_GEOMETRIC_VIEW()SHAPE_ASPECT('default',$," +
                   pmi.part.shape + ",*))");
    }
    std::string items;
    // As with the lengths, a bar makes two items of one property: equal counts pass as one value,
    // and different ones fail even when one of them is right, as with 2 and 1 for the one
    // annotation.
    for (const std::string_view item : Split(c.count, "|"))
      items += (items.empty() ? "" : ",") + pmi.file.Add(std::string(item));
    pmi.State(owner, items);
    const Imported imported(pmi.Finish());
    EXPECT_THAT(imported.journal.report, HasSubstr(c.checked)) << c.where;
    EXPECT_THAT(imported.journal.report, HasSubstr(c.compared)) << c.where;
    EXPECT_EQ(imported.journal.validation, c.status) << c.where;
  }
}

TEST(PmiImport, APlaceholderForAnAnnotationStillToBePlacedIsNoAnnotation) {
  PmiFile pmi(StepEdition::kAp242e2);
  pmi.CurveAnnotation("sound", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  // The placeholder gets a line that could be drawn, so it is left out for what it is and not
  // because it is empty.
  const std::string frame =
      pmi.file.Add("GEOMETRIC_CURVE_SET('note',(" + pmi.Polyline({{0, 5, 0}, {10, 5, 0}}) + "))");
  pmi.items.push_back(pmi.file.Add(
      "(ANNOTATION_OCCURRENCE()ANNOTATION_PLACEHOLDER_OCCURRENCE(.ANNOTATION_TEXT.,3.)"
      "GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM('placeholder')STYLED_ITEM((),"s +
      frame + "))"));
  const Imported imported(pmi.Finish());
  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.annotations, SizeIs(1));
  EXPECT_EQ(set.annotations[0].name, "sound");
}

TEST(PmiImport, AnArcIsTrimmedByTheFirstMemberOfEachTrim) {
  PmiFile pmi;
  // From (0, 2), a quarter turn round, to (-2, 0), half a turn round: the arc is 2 * pi / 2 =
  // 3.14159 long. Had the start been the parameter 0 behind the point, the arc would be half a
  // circle, 6.28319.
  const std::string circle = pmi.file.Add("CIRCLE(''," + pmi.file.Frame() + ",2.)");
  // The start is the point a quarter turn round; the parameter after it is not read.
  const std::string arc =
      pmi.file.Add("TRIMMED_CURVE(''," + circle + ",(" + pmi.file.Point({0, 2, 0}) +
                   ",PARAMETER_VALUE(0.)),(" + pmi.file.Point({-2, 0, 0}) + "),.T.,.CARTESIAN.)");
  pmi.CurveAnnotation("quarter", "label", arc);
  const Imported imported(pmi.Finish());
  // A quarter of a circle of radius 2.
  EXPECT_THAT(imported.journal.report, HasSubstr("<POL>1</POL> <LN>3.14159</LN>"));
}

TEST(PmiImport, SemanticPmiIsNamedAsNotCarriedAndTheGraphicOneArrives) {
  PmiFile pmi(StepEdition::kAp242);
  pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  // A datum that has no drawing. It adds no annotation, but the report must say that it is not
  // carried over.
  pmi.file.Add("DATUM('A',''," + pmi.part.shape + ",.F.,'A')");
  const Imported imported(pmi.Finish());
  EXPECT_THAT(imported.Said(), Contains("SemanticPMINotCarried"));
  EXPECT_THAT(AnnotationsOf(imported).annotations, SizeIs(1));
}

TEST(PmiImport, APartOfAnAssemblyHasItsOwnAnnotations) {
  PmiFile pmi;
  pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  const BuiltProduct top = pmi.file.Product("top");
  pmi.file.Place(top, pmi.part);
  // The part is placed twice, the second time at x = 50 under another name, so both instances
  // share one document with one annotation.
  pmi.file.Place(top, pmi.part, {.name = "j", .in_parent = pmi.file.Frame({50, 0, 0})});
  const Imported imported(pmi.Finish());
  ASSERT_EQ(imported.Tree(), "top(block,block)");
  const VRNDocument* part = imported.Instance({0}).GetShapeDocument();
  ASSERT_TRUE(part);
  ASSERT_TRUE(part->content.annotations);
  EXPECT_THAT(part->content.annotations->annotations, SizeIs(1));
  // Counted over the whole assembly, the part's one annotation counts once for each of the two
  // instances.
  EXPECT_EQ(CountContent(*imported.document).annotations, 2u);
}

TEST(PmiImport, AFilledFaceWithAHoleAndAnItemOfItsOwnStyle) {
  PmiFile pmi(StepEdition::kAp242);
  // Makes a curve style from a font name and a colour. It is called twice, so that the square and
  // its outline differ in both.
  const auto style = [&](const std::string& font, const std::string& colour) {
    const std::string curve_font =
        pmi.file.Add("DRAUGHTING_PRE_DEFINED_CURVE_FONT('" + font + "')");
    const std::string curve = pmi.file.Add("CURVE_STYLE(''," + curve_font +
                                           ",POSITIVE_LENGTH_MEASURE(0.35)," + colour + ")");
    return pmi.file.Add("PRESENTATION_STYLE_ASSIGNMENT((" + curve + "))");
  };
  const std::string points = pmi.file.Add(
      "COORDINATES_LIST('',8,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.),(4.,4.,0.),"
      "(6.,4.,0.),(6.,6.,0.),(4.,6.,0.)))");
  // Eight triangles fill the ring between the outer corners 1 to 4 and the inner ones 5 to 8. The
  // file names no hole: the two loops of four points follow from the edges that belong to a single
  // triangle. The area is 10 * 10 - 2 * 2 = 96.
  const std::string ring = pmi.file.Add(
      "COMPLEX_TRIANGULATED_SURFACE_SET(''," + points +
      ",8,(),(),((1,2,6),(1,6,5),(2,3,7),(2,7,6),(3,4,8),(3,8,7),(4,1,5),(4,5,8)),())");
  const std::string outline =
      pmi.file.Add("TESSELLATED_CURVE_SET(''," + points + ",((1,2,3,4,1)))");
  const std::string placed = pmi.file.Add(
      "(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(" + pmi.file.Frame({0, 0, 5}) +
      ")REPRESENTATION_ITEM('note')TESSELLATED_GEOMETRIC_SET((" + ring + "," + outline +
      "))TESSELLATED_ITEM())");
  const std::string blue = pmi.file.Add("COLOUR_RGB('',0.,0.,1.)");
  const std::string red = pmi.file.Add("COLOUR_RGB('',1.,0.,0.)");
  const std::string square = pmi.file.Add("TESSELLATED_ANNOTATION_OCCURRENCE('square',(" +
                                          style("continuous", blue) + ")," + placed + ")");
  pmi.items.push_back(square);
  // A second set with the same outline instance as the one in the square. The overriding item
  // below names the square and styles this set, so the red dashed style goes to the outline alone
  // and the ring keeps the blue of the square.
  const std::string only_outline = pmi.file.Add("TESSELLATED_GEOMETRIC_SET('',(" + outline + "))");
  pmi.file.Add("(ANNOTATION_OCCURRENCE()OVER_RIDING_STYLED_ITEM(" + square +
               ")REPRESENTATION_ITEM('')STYLED_ITEM((" + style("dashed", red) + ")," +
               only_outline + ")TESSELLATED_ANNOTATION_OCCURRENCE())");
  const Imported imported(pmi.Finish());

  EXPECT_THAT(imported.journal.report, HasSubstr("<AR>96</AR>"));
  const AnnotationSet& set = AnnotationsOf(imported);
  ASSERT_THAT(set.annotations, SizeIs(1));
  const AnnotationDrawing& drawing = set.annotations[0].drawing;
  ASSERT_THAT(drawing.items, SizeIs(2));
  // Polylines come before faces, whatever the order in the file.
  const AnnotationItem& line = drawing.items[0];
  ASSERT_TRUE(std::holds_alternative<AnnotationPolyline>(line.shape));
  EXPECT_EQ(line.style.colour, (Colour{1, 0, 0}));
  EXPECT_EQ(line.style.font, LineType::kDashed);
  EXPECT_EQ(drawing.items[1].style.colour, (Colour{0, 0, 1}));
  const auto& fill = std::get<AnnotationFill>(drawing.items[1].shape);
  ASSERT_THAT(fill, SizeIs(2));
  EXPECT_THAT(fill[0].points, SizeIs(4));
  EXPECT_THAT(fill[1].points, SizeIs(4));
  // The order of the two loops is left open; one of them must be the hole and the other must not.
  EXPECT_NE(fill[0].is_hole, fill[1].is_hole);
}

// Stands for the host's annotation builder, which is an outside component.
class FakeBuilder final : public Implements<FakeBuilder, VRNIQVEXWSQLightCreation> {
 public:
  // Static, because the registry makes the builder and the test never holds the object. The value
  // -1 shows that no conversion took place.
  static inline int annotations_seen = -1;
  // What Convert hands back as its result. The builder does not own it, so the test keeps the
  // object alive during the conversion.
  static inline VRNBaseUnknown* made = nullptr;

  HRESULT Convert(VRNIExchangeTessellatedAnnotationRepresentation& annotations,
                  VRNBaseUnknown*& result, VRNBaseUnknown*) override {
    AnnotationNode root = nullptr;
    annotations.GetViewNode(0, root);
    annotations.GetAnnotationCount(root, annotations_seen);
    // Returns S_FALSE and not S_OK, so the test can see that the reader passes on the builder's
    // own code instead of one that it made up.
    result = made;
    return S_FALSE;
  }
};

TEST(PmiImport, TheAnnotationBuilderIsCalledWhenItIsThere) {
  PmiFile pmi;
  pmi.CurveAnnotation("note", "note", pmi.Polyline({{0, 0, 0}, {10, 0, 0}}));
  const Scratch scratch;
  // Both files are written before anything is opened, as the reader takes documents that were
  // opened by path. The second file has a draughting model with an empty list.
  const std::string with_pmi = scratch.Write("pmi.stp", pmi.Finish().Text());
  const std::string without = scratch.Write("plain.stp", PmiFile().Finish().Text());
  const auto open = [](const std::string& path) {
    auto document = VRNInstantiateComponent<VRNIExchangeInputDocument>("Input_stp");
    document->Initialize(path);
    return document;
  };
  VRNStepSdaiQAN reader;
  // The null document is refused as an argument before any reading, which is why this call can
  // stand outside the report.
  VRNBaseUnknown* result = nullptr;
  EXPECT_EQ(reader.ConvertTessellatedAnnotationToNyro(nullptr, result), E_INVALIDARG);

  Journal journal;
  {
    // The report covers the inner block, and the journal outside it receives the text, so the
    // journal is read only after that block has ended.
    VRNReport report(Direction::kImport, "pmi.stp");
    EXPECT_TRUE(Failed(reader.ConvertTessellatedAnnotationToNyro(open(without).get(), result)));
    // Without the builder only the reading counts its annotation.
    EXPECT_EQ(reader.ConvertTessellatedAnnotationToNyro(open(with_pmi).get(), result), E_FAIL);
    {
      // The builder is registered for this block alone, under the name by which the reader looks
      // for it. The same kind of file now succeeds where the call above failed.
      const Registered<FakeBuilder> builder({.creation_name = "VRNQVEXWSQLightCreation"});
      const VRNIExchangeInputDocument_var made = open(without);
      FakeBuilder::made = made.get();
      EXPECT_EQ(reader.ConvertTessellatedAnnotationToNyro(open(with_pmi).get(), result), S_FALSE);
    }
    EXPECT_EQ(result, FakeBuilder::made);
    EXPECT_EQ(FakeBuilder::annotations_seen, 1);
  }
  // Two readings and the builder's one conversion.
  EXPECT_THAT(journal.report, HasSubstr("ANNOTATION_OCCURRENCE: 3 transferred"));
}

}  // namespace
}  // namespace pelorin

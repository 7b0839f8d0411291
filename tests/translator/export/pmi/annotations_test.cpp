// Annotations, their planes and saved views, exported from parts that the host's API builds.
#include "host/document/annotations.h"

#include <cmath>
#include <numbers>
#include <set>

#include "host/document/totals.h"
#include "host/math/outlines.h"
#include "support/programs.h"
#include "support/sketch.h"
#include "translator/export/structure/export_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr Colour kRed{1, 0, 0};
constexpr double kInch = 25.4;
// The faces of Box() are bottom, top, front, back, left and right, in that order.
const int kTopFace = geometry::ItemId(geometry::FaceId{1}).ToInt();
// The box measures 10 x 20 x 30, so its whole surface is 2 * (200 + 300 + 600) = 2200, the area
// expected of a view that shows the entire part.
constexpr double kTopArea = 10 * 20;
const int kLeftFace = geometry::ItemId(geometry::FaceId{4}).ToInt();
constexpr double kLeftArea = 20 * 30;

VRNMathPlane PlaneAtHeight(double z) { return VRNMathPlane(VRNMathTransformation({}, {0, 0, z})); }
// The plane y = 0, seen from the front: x to the right, z upwards.
VRNMathPlane FrontPlane() {
  // The three vectors are the plane's x axis, its y axis and its normal in the model. The point
  // (0, 30) of this plane thus lies at (0, 0, 30), and the normal points towards the viewer, along
  // -y.
  return VRNMathPlane(
      VRNMathTransformation(VRNMath3x3Matrix({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), {}));
}

// The points are in the coordinates of the drawing's plane, not of the part, so their z is 0 even
// where the plane lies higher.
AnnotationItem Line(std::vector<VRNMathPoint> points, PolylineMode mode, CurveStyle style = {}) {
  return {.shape = AnnotationPolyline{std::move(points), mode}, .style = style};
}

const CurveStyle kRedDashed{.colour = kRed, .font = LineType::kDashed, .width = 0.35};

// A closed 10 x 10 square, red and dashed, in the plane z = 5, linked to the top face.
Annotation Square(std::string name = "Length 40") {
  Annotation annotation{.type = {"QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension"},
                        .name = std::move(name)};
  // The drawing and its one item share a style, so the square alone calls for no over-riding
  // style. A test that wants one adds an item that looks different.
  annotation.drawing = {.plane = PlaneAtHeight(5), .style = kRedDashed};
  annotation.drawing.items = {
      Line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, PolylineMode::kClosed, kRedDashed)};
  annotation.links = {kTopFace};
  return annotation;
}

// The ranks are indices from 0 into the annotations of the same set: {0} shows the first one. The
// default height is that of the plane of Square().
AnnotationView ViewOf(std::string name, AnnotationRanks ranks, double z = 5) {
  return {.name = std::move(name), .plane = PlaneAtHeight(z), .annotations = std::move(ranks)};
}

// The set is taken by value and moved into a part made for this call, so a test can pass the same
// set again for its next export.
VRNDocument_var PartWith(AnnotationSet set) {
  VRNDocument_var part = NewPart("block");
  part->content.annotations = std::make_shared<AnnotationSet>(std::move(set));
  return part;
}

// A measure item keeps its number in VALUE_COMPONENT. Other items are asked for THE_VALUE first
// and for VALUE_COMPONENT if that is unset. The result is empty when the attribute holds no real
// number, and the caller then passes over the item.
std::optional<double> NumberIn(const SdaiAppInstance* item) {
  if (item->IsKindOf("MEASURE_REPRESENTATION_ITEM")) {
    return item->GetAttr("VALUE_COMPONENT").AsReal();
  }
  const SdaiPrimitiveH value = item->GetAttr("THE_VALUE");
  return value.IsSet() ? value.AsReal() : item->GetAttr("VALUE_COMPONENT").AsReal();
}

// The values of the validation properties of one owner, by name.
std::map<std::string, double> PropertiesOf(const WrittenFile& file, const SdaiAppInstance* owner) {
  // A property refers to its owner and not the other way round, so the search goes through the
  // links of the file and keeps those whose property has this owner. An owner without validation
  // properties gives an empty map.
  std::map<std::string, double> values;
  for (const SdaiAppInstance* link : file.All("PROPERTY_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* property = link->GetAttr("DEFINITION").AsInstance();
    if (property->GetAttr("NAME").Text() != "pmi validation property" ||
        property->GetAttr("DEFINITION").AsInstance() != owner) {
      continue;
    }
    for (const SdaiAppInstance* item :
         link->GetAttr("USED_REPRESENTATION").AsInstance()->GetAttr("ITEMS").Instances()) {
      const std::string name = item->GetAttr("NAME").Text();
      if (item->IsKindOf("CARTESIAN_POINT")) {
        for (int i = 0; i < 3; ++i) {
          // A point becomes three entries, with the letter of the axis added straight to the name:
          // "tessellated curve centre point" gives keys that end in "pointx", "pointy" and
          // "pointz".
          values[name + "xyz"[i]] = *item->GetAttr("COORDINATES")[i].AsReal();
        }
      } else if (const auto number = NumberIn(item)) {
        values[name] = *number;
      }
    }
  }
  return values;
}

// If several instances bear the name, the first that All() yields is taken; if none does, the
// result is null.
SdaiAppInstance* Named(const WrittenFile& file, SdaiString entity, std::string_view name) {
  for (SdaiAppInstance* instance : file.All(entity)) {
    // A characterized object keeps its name apart.
    if (instance->GetAttr("NAME").Text() == name || instance->GetAttr("NAME_CO").Text() == name) {
      return instance;
    }
  }
  return nullptr;
}

// A test sets `writing` or `settings`, exports a part, and then looks at the file it reads back
// and at what `journal` has collected.
class AnnotationExport : public ExportTest {
 protected:
  void TearDown() override {
    // What the exporter had to say is printed after a failure alone, where it may explain it.
    if (!HasFailure()) return;
    for (const Message& message : journal.messages) std::cerr << message.text << '\n';
  }
};

TEST_F(AnnotationExport, ASquareIsATessellatedCalloutInItsPlaneInEveryUnit) {
  // All sizes below are given in millimetres and divided by `scale`: in inches a length of 40
  // becomes 40 / 25.4, an area is divided twice, and counts stay as they are.
  for (const auto& [unit, scale] :
       {std::pair{OutputUnit::kMillimetre, 1.0}, {OutputUnit::kInch, kInch}}) {
    SCOPED_TRACE(scale);
    writing.unit = unit;
    ASSERT_EQ(Export(PartWith({.annotations = {Square()}, .views = {ViewOf("Top", {0})}})), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();

    const auto sets = file.All("TESSELLATED_GEOMETRIC_SET");
    ASSERT_THAT(sets, SizeIs(1));
    EXPECT_EQ(sets[0]->GetAttr("NAME").Text(), "linear dimension");
    const SdaiAppInstance* location = sets[0]->GetAttr("LOCATION").AsInstance();
    ASSERT_TRUE(location);
    // The height of the plane is in the placement of the set, while the points of the curve below
    // keep their coordinates in the plane.
    EXPECT_DOUBLE_EQ(
        *location->GetAttr("LOCATION").AsInstance()->GetAttr("COORDINATES")[2].AsReal(), 5 / scale);
    const SdaiAppInstance* curve = sets[0]->GetAttr("CHILDREN")[0].AsInstance();
    ASSERT_TRUE(IsKindOf(curve, "TESSELLATED_CURVE_SET"));
    const SdaiAppInstance* coordinates = curve->GetAttr("COORDINATES").AsInstance();
    // The square has four corners, and the closed line repeats the first one at its end: 4 + 1 = 5
    // points.
    EXPECT_EQ(coordinates->GetAttr("NPOINTS").AsInteger(), 5);
    // Index 2 is the third corner, (10, 10), so its x must be 10 in the unit of the file.
    EXPECT_DOUBLE_EQ(*coordinates->GetAttr("POSITION_COORDS")[2][0].AsReal(), 10 / scale);

    const auto occurrences = file.All("TESSELLATED_ANNOTATION_OCCURRENCE");
    ASSERT_THAT(occurrences, SizeIs(1));
    EXPECT_EQ(occurrences[0]->GetAttr("NAME").Text(), "Length 40");
    const SdaiAppInstance* style = occurrences[0]->GetAttr("STYLES")[0].AsInstance();
    const SdaiAppInstance* curve_style = style->GetAttr("STYLES")[0].AsInstance();
    EXPECT_EQ(curve_style->GetAttr("CURVE_FONT").AsInstance()->GetAttr("NAME").Text(), "dashed");
    EXPECT_EQ(curve_style->GetAttr("CURVE_COLOUR").AsInstance()->GetAttr("NAME").Text(), "red");

    const auto callouts = file.All("DRAUGHTING_CALLOUT");
    ASSERT_THAT(callouts, SizeIs(1));
    EXPECT_EQ(callouts[0]->GetAttr("CONTENTS")[0].AsInstance(), occurrences[0]);
    const SdaiAppInstance* plane = Named(file, "ANNOTATION_PLANE", "Top");
    ASSERT_TRUE(plane);
    // The plane of the view refers to the callout, and the callout to the occurrence checked
    // above: this is the way from a view to what is drawn.
    EXPECT_EQ(plane->GetAttr("ELEMENTS")[0].AsInstance(), callouts[0]);

    const auto usages = file.All("GEOMETRIC_ITEM_SPECIFIC_USAGE");
    ASSERT_THAT(usages, SizeIs(1));
    EXPECT_TRUE(IsKindOf(usages[0]->GetAttr("IDENTIFIED_ITEM").AsInstance(), "ADVANCED_FACE"));
    EXPECT_EQ(file.All("DRAUGHTING_MODEL_ITEM_ASSOCIATION")
                  .at(0)
                  ->GetAttr("IDENTIFIED_ITEM")
                  .AsInstance(),
              callouts[0]);

    const auto items = file.All("CHARACTERIZED_ITEM_WITHIN_REPRESENTATION");
    ASSERT_THAT(items, SizeIs(1));
    // The measures of an annotation belong to this item rather than to the callout.
    const auto values = PropertiesOf(file, items[0]);
    // Four sides of 10 make 40. The centre is in the coordinates of the part, so its z is 5, the
    // height of the plane, although the points themselves have z = 0.
    EXPECT_DOUBLE_EQ(values.at("tessellated curve length"), 40 / scale);
    EXPECT_EQ(values.at("number of segments"), 4);
    EXPECT_DOUBLE_EQ(values.at("tessellated curve centre pointx"), 5 / scale);
    EXPECT_DOUBLE_EQ(values.at("tessellated curve centre pointy"), 5 / scale);
    EXPECT_DOUBLE_EQ(values.at("tessellated curve centre pointz"), 5 / scale);
    EXPECT_NEAR(values.at("affected area"), kTopArea / scale / scale, 1e-9);

    const SdaiAppInstance* shape = file.All("PRODUCT_DEFINITION_SHAPE").at(0);
    // The view "Top" groups annotations in a plane and is not counted here. The number of views is
    // that of the saved views, of which this part has none.
    EXPECT_THAT(PropertiesOf(file, shape),
                UnorderedElementsAre(Pair("number of annotations", 1), Pair("number of views", 0)));
  }
}

// Strips of points of a plane, each drawn as one line.
std::vector<AnnotationItem> Strips(const std::vector<VRNMathPoint>& points,
                                   const std::vector<std::vector<int>>& strips) {
  std::vector<AnnotationItem> items;
  for (const std::vector<int>& strip : strips) {
    std::vector<VRNMathPoint> line;
    line.reserve(strip.size());
    // The strips count points from 1, hence the -1. A strip that names its first point again at
    // the end, such as {15, 16, 17, 18, 15}, draws a closed outline although its mode is open.
    for (const int number : strip) line.push_back(points[number - 1]);
    items.push_back(Line(line, PolylineMode::kOpen));
  }
  return items;
}

TEST_F(AnnotationExport, TheMeasuresAreThoseThatAnotherSystemStates) {
  REQUIRE_TEST_DATA();
  // Two annotations of the hand-written sample, drawn as it draws them.
  Annotation length = Square("Length 40");
  // The new drawing replaces the square's plane, style and items; the type, the name and the link
  // to the top face remain.
  length.drawing = {.plane = VRNMathPlane(VRNMathTransformation({}, {0, -10, 10}))};
  // A strip of n points has n - 1 segments, so the seven strips draw 1 + 1 + 1 + 2 + 2 + 3 + 4 =
  // 14.
  length.drawing.items = Strips(
      {{0, 10, 0},
       {0, -2, 0},
       {40, 10, 0},
       {40, -2, 0},
       {0, 0, 0},
       {40, 0, 0},
       {2, 1.5, 0},
       {2, -1.5, 0},
       {38, 1.5, 0},
       {38, -1.5, 0},
       {19, 1, 0},
       {19, 6, 0},
       {16, 2, 0},
       {20, 2, 0},
       {21, 1, 0},
       {24, 1, 0},
       {24, 6, 0},
       {21, 6, 0}},
      {{1, 2}, {3, 4}, {5, 6}, {7, 5, 8}, {9, 6, 10}, {11, 12, 13, 14}, {15, 16, 17, 18, 15}});
  Annotation note = Square("Note 1");
  note.type = {"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote"};
  // The plane's x axis runs along the part's y and its y axis along the part's -x, from the origin
  // (30, 15, 10). The point (12, -4) therefore lies at (34, 27, 10), so a centre that was not
  // turned along with the plane would be noticed.
  note.drawing = {.plane = VRNMathPlane(VRNMathTransformation(
                      VRNMath3x3Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {30, 15, 10}))};
  note.drawing.items = Strips({{4, 0, 0},
                               {12, 0, 0},
                               {12, -4, 0},
                               {20, -4, 0},
                               {20, 4, 0},
                               {12, 4, 0},
                               {14, 0, 0},
                               {18, 0, 0},
                               {18, 1, 0}},
                              {{1, 2}, {3, 4, 5, 6, 3}, {7, 8, 9}});
  // A single filled triangle, so that the note has facets and a surface to compare besides its
  // lines.
  note.drawing.items.push_back({.shape = AnnotationFill{{{{0, 0, 0}, {4, -1.5, 0}, {4, 1.5, 0}}}}});
  ASSERT_EQ(Export(PartWith({.annotations = {length, note}, .views = {ViewOf("Top", {0, 1})}})),
            S_OK);

  const WrittenFile sample(Corpus("pmi_block_ap242.stp"));
  const WrittenFile file = Read();
  // The sample may state other values as well; those that are not named here are removed before
  // the comparison.
  const std::set<std::string> compared = {"number of segments",
                                          "tessellated curve length",
                                          "tessellated curve centre pointx",
                                          "tessellated curve centre pointy",
                                          "tessellated curve centre pointz",
                                          "number of facets",
                                          "tessellated surface area",
                                          "tessellated surface centre pointx",
                                          "tessellated surface centre pointy",
                                          "tessellated surface centre pointz"};
  for (const char* name : {"Length 40", "Note 1"}) {
    SCOPED_TRACE(name);
    auto stated =
        PropertiesOf(sample, Named(sample, "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION", name));
    std::erase_if(stated, [&](const auto& value) { return !compared.contains(value.first); });
    const auto written =
        PropertiesOf(file, Named(file, "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION", name));
    // Without this check, a sample in which nothing was found would let the loop below pass
    // without comparing anything.
    ASSERT_FALSE(stated.empty());
    // The loop goes over what the sample states, so further values in the written file do no harm,
    // while one that is missing makes at() throw and fails the test.
    for (const auto& [key, value] : stated) EXPECT_NEAR(written.at(key), value, 1e-6) << key;
  }
}

TEST_F(AnnotationExport, InAp214TheCurvesAreInModelCoordinatesWithLeaderAndArc) {
  writing.schema = StepEdition::kAp214e3;
  Annotation annotation = Square();
  // The arc starts at 350 degrees and ends at 10, so it runs over 0 and spans 20 degrees, not 340.
  // With the radius 2 it is about 0.698 long.
  annotation.drawing.items.push_back({.shape = PlaneArc{.centre = {5, 5, 0},
                                                        .radius = 2,
                                                        .start = 350 * VRNPI / 180,
                                                        .end = 10 * VRNPI / 180},
                                      .style = kRedDashed});
  // A leader from the square down to the top face, in a plane of its own.
  AnnotationDrawing leader{.plane = FrontPlane(), .style = kRedDashed};
  // In the front plane the second coordinate is the height, so this line goes from z = 5, where
  // the square lies, up to z = 30 and is 25 long.
  leader.items = {Line({{0, 5, 0}, {0, 30, 0}}, PolylineMode::kOpen, kRedDashed)};
  annotation.leaders = {leader};
  ASSERT_EQ(Export(PartWith({.annotations = {annotation}, .views = {ViewOf("Top", {0})}})), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();

  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), 0);
  EXPECT_EQ(file.Count("TESSELLATED_GEOMETRIC_SET"), 0);
  const auto sets = file.All("GEOMETRIC_CURVE_SET");
  ASSERT_THAT(sets, SizeIs(1));
  // The square and the arc come first, as items of the drawing, and the leader follows. The
  // indices 0 and 2 below depend on this order.
  EXPECT_THAT(sets[0]->GetAttr("ELEMENTS").AsAggregate(), SizeIs(3));
  // The leader's far end, (0, 30) in the front plane, is 30 mm above the origin.
  const SdaiAppInstance* leader_line = sets[0]->GetAttr("ELEMENTS")[2].AsInstance();
  const SdaiAppInstance* end = leader_line->GetAttr("POINTS")[1].AsInstance();
  EXPECT_DOUBLE_EQ(*end->GetAttr("COORDINATES")[2].AsReal(), 30);
  // The closed square ends on the point it starts from.
  const SdaiAppInstance* square = sets[0]->GetAttr("ELEMENTS")[0].AsInstance();
  EXPECT_EQ(square->GetAttr("POINTS")[4].AsInstance(), square->GetAttr("POINTS")[0].AsInstance());

  // The arc over 0 keeps its angles: it ends below its start, not a turn later.
  const SdaiAppInstance* arc = file.All("TRIMMED_CURVE").at(0);
  // The trimming values are compared in radians, as they were given: about 6.109 and 0.175.
  EXPECT_NEAR(*arc->GetAttr("TRIM_1")[0].AsReal(), 350 * VRNPI / 180, 1e-12);
  EXPECT_NEAR(*arc->GetAttr("TRIM_2")[0].AsReal(), 10 * VRNPI / 180, 1e-12);

  // Each value is a property of its own; the square, the arc over 20 degrees, the leader.
  const SdaiAppInstance* occurrence = file.All("ANNOTATION_OCCURRENCE").at(0);
  // The comparison yields 0 or 1, so the sum is the number of properties whose owner is this
  // occurrence.
  int properties = 0;
  for (const SdaiAppInstance* property : file.All("PROPERTY_DEFINITION")) {
    properties += property->GetAttr("DEFINITION").AsInstance() == occurrence;
  }
  EXPECT_EQ(properties, 2);
  const auto values = PropertiesOf(file, occurrence);
  // The length adds up the square, the arc and the leader: 40 + 0.698 + 25, about 65.698. In this
  // schema the value has another name, and no number of segments is stated.
  EXPECT_NEAR(values.at("polyline curve length"), 40 + 2 * 20 * VRNPI / 180 + 25, 1e-9);
  EXPECT_FALSE(values.contains("number of segments"));
}

// Faces are centred in the plane, so an annotation without any is centred at the plane's origin,
// here 5 mm above the part's.
TEST_F(AnnotationExport, TheReportCentresTheFacesOfAnAnnotationWithoutFacesAtItsPlane) {
  ASSERT_EQ(Export(PartWith({.annotations = {Square()}, .views = {ViewOf("Top", {0})}})), S_OK);
  EXPECT_THAT(journal.report, HasSubstr("<CNTF><X>0</X><Y>0</Y><Z>5</Z></CNT>"));
}

TEST_F(AnnotationExport, ASchemaWithoutAnnotationsSaysWhatIsLost) {
  for (const StepEdition schema : {StepEdition::kAp203, StepEdition::kAp214}) {
    writing.schema = schema;
    // The journal lasts for the whole test. If it were not emptied, the second schema would find
    // two messages where exactly one is expected.
    journal.messages.clear();
    // The export still succeeds: the loss of the annotations is reported as a message and not as
    // an error.
    ASSERT_EQ(Export(PartWith({.annotations = {Square()}, .views = {ViewOf("Top", {0})}})), S_OK);
    EXPECT_EQ(Read().Count("DRAUGHTING_MODEL"), 0);
    EXPECT_THAT(Said("AnnotationsNotWritten"),
                ElementsAre(AllOf(HasSubstr("block"), HasSubstr("annotations and saved views"))));
    EXPECT_THAT(journal.report, Not(HasSubstr("<QAN>")));
  }
}

TEST_F(AnnotationExport, TheTextIsStatedOnlyWhenAskedFor) {
  Annotation annotation = Square();
  annotation.text = "\u2300 40 \u00b10.1";
  const AnnotationSet set{.annotations = {annotation}, .views = {ViewOf("Top", {0})}};
  for (const bool asked : {false, true}) {
    const ScopedVariable variable("VRNDXSTEPQAN_UnicodeString", "1");
    // The first pass must run without the variable, whatever the surroundings had set, so it is
    // removed after the line above has set it to "1".
    if (!asked) unsetenv("VRNDXSTEPQAN_UnicodeString");
    ASSERT_EQ(Export(PartWith(set)), S_OK);
    ExpectConformance();
    const Texts texts = Read().Each("DESCRIPTIVE_REPRESENTATION_ITEM", "DESCRIPTION");
    // The text goes through the file and back, so its signs beyond ASCII must return unchanged for
    // the count to be 1.
    EXPECT_EQ(std::ranges::count(texts, annotation.text), asked ? 1 : 0);
  }
}

TEST_F(AnnotationExport, DroppedAnnotationsAreCountedAndHaveNoBlock) {
  Annotation datum = Square("Datum A");
  datum.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple"};
  Annotation target = Square("Target A1");
  target.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumTarget"};
  // Rank 1 is the target below. It is named twice, yet a single relationship between the two
  // callouts is expected.
  datum.datum_targets = {1, 1};
  Annotation childless = Square("Empty");
  // Three ways to drop out are tested here: this annotation is in a view but draws nothing, the
  // next one draws a square but is in no view, and the view "Bare" shows no annotation.
  childless.drawing.items.clear();
  const Annotation viewless = Square("Nowhere");
  AnnotationSet set{.annotations = {datum, target, childless, viewless},
                    .views = {ViewOf("Top", {0, 1, 2}), ViewOf("Bare", {})}};
  ASSERT_EQ(Export(PartWith(set)), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();

  // The datum and its target are left, and with the view "Bare" dropped there is one plane.
  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), 2);
  const auto relationships = file.All("DRAUGHTING_CALLOUT_RELATIONSHIP");
  ASSERT_THAT(relationships, SizeIs(1));
  EXPECT_EQ(relationships[0]->GetAttr("RELATING_DRAUGHTING_CALLOUT").AsInstance(),
            Named(file, "DRAUGHTING_CALLOUT", "Datum A"));
  EXPECT_EQ(file.Count("ANNOTATION_PLANE"), 1);
  EXPECT_THAT(Said("QAN_EmptyView"), ElementsAre(HasSubstr("Bare")));
  EXPECT_THAT(Said("QAN_NoVisu"), ElementsAre(HasSubstr("Empty")));
  EXPECT_THAT(Said("QAN_NoView"), ElementsAre(AllOf(HasSubstr("block"), HasSubstr("4"))));
  EXPECT_THAT(journal.report, HasSubstr("<ID>Datum A</ID>"));
  EXPECT_THAT(journal.report, HasSubstr("<ID>Target A1</ID>"));
  EXPECT_THAT(journal.report, Not(HasSubstr("<ID>Empty</ID>")));
  EXPECT_THAT(journal.report, Not(HasSubstr("<ID>Nowhere</ID>")));
  // The square is one polyline of length 4 * 10 = 40.
  EXPECT_THAT(journal.report, HasSubstr("<POL>1</POL> <LN>40</LN>"));
  // The four annotations are spread over three counters: two transferred, the one without a
  // drawing empty, and the one without a view defective.
  for (const char* counter : {"View: 1 transferred", "View: 1 empty", "Annotation: 2 transferred",
                              "Annotation: 1 empty", "Annotation: 1 defective"}) {
    EXPECT_THAT(journal.report, HasSubstr(counter));
  }
  const SdaiAppInstance* shape = file.All("PRODUCT_DEFINITION_SHAPE").at(0);
  // The validation property counts the annotations that were written, 2, not the 4 that the part
  // has.
  EXPECT_EQ(PropertiesOf(file, shape).at("number of annotations"), 2);
}

TEST_F(AnnotationExport, ASavedViewKeepsItsCameraClippingPlaneAndGeometry) {
  writing.schema = StepEdition::kAp242e2;
  Annotation hidden = Square("Hidden");
  // A hidden annotation is still written and can be shown by a saved view that names it; it is
  // missing from the default view alone.
  hidden.visible = false;
  // The eye is at z = 130 and looks down at the target at z = 30, which matches the distance of
  // 100 given to the camera below.
  const CameraPlacement placement{
      .position = {5, 10, 130}, .direction = {0, 0, -1}, .up = {0, 1, 0}, .target = {5, 10, 30}};
  // Rank 1 appears twice, yet the view is expected to show and count two annotations, not three.
  // The geometry is limited to the left face, so the area checked below is that of one face.
  SavedView view{.name = "Top view",
                 .camera = Camera{placement, {Projection::kCentral, 30, 100}},
                 .clipping_plane = PlaneAtHeight(20),
                 .annotations = {0, 1, 1},
                 .geometry = GeometryLinks{kLeftFace}};
  ASSERT_EQ(Export(PartWith({.annotations = {Square(), hidden},
                             .views = {ViewOf("Top", {0, 1})},
                             .saved_views = {view}})),
            S_OK);
  ExpectConformance();
  const WrittenFile file = Read();

  const SdaiAppInstance* capture = Named(file, "DRAUGHTING_MODEL", "Top view");
  ASSERT_TRUE(capture);
  const auto cameras = file.All("CAMERA_MODEL_D3_MULTI_CLIPPING");
  ASSERT_THAT(cameras, SizeIs(1));
  const SdaiAppInstance* camera = cameras[0];
  const SdaiAppInstance* volume = camera->GetAttr("PERSPECTIVE_OF_VOLUME").AsInstance();
  EXPECT_EQ(volume->GetAttr("PROJECTION_TYPE").AsEnumeration(), "CENTRAL");

  // A reader puts the eye where the window's diagonal fills 27 degrees, from the target that the
  // view reference system and the view plane distance give.
  const SdaiAppInstance* system = camera->GetAttr("VIEW_REFERENCE_SYSTEM").AsInstance();
  const auto coordinates = [](const SdaiAppInstance* instance, SdaiString attribute) {
    const SdaiPrimitiveH list = instance->GetAttr(attribute);
    return VRNMathPoint{*list[0].AsReal(), *list[1].AsReal(), *list[2].AsReal()};
  };
  const VRNMathPoint origin = coordinates(system->GetAttr("LOCATION").AsInstance(), "COORDINATES");
  const VRNMathVector axis = coordinates(system->GetAttr("AXIS").AsInstance(), "DIRECTION_RATIOS");
  const VRNMathVector reference =
      coordinates(system->GetAttr("REF_DIRECTION").AsInstance(), "DIRECTION_RATIOS");
  // The axis is the direction of sight, here (0, 0, -1): the target lies along it from the origin
  // of the system, and the eye lies on the other side of the target, against it.
  const VRNMathPoint target = origin + *volume->GetAttr("VIEW_PLANE_DISTANCE").AsReal() * axis;
  const SdaiAppInstance* window = volume->GetAttr("VIEW_WINDOW").AsInstance();
  const double diagonal =
      std::hypot(*window->GetAttr("SIZE_IN_X").AsReal(), *window->GetAttr("SIZE_IN_Y").AsReal());
  // 13.5 is half of the 27 degrees. For the eye to come out 100 from the target, the diagonal must
  // be 2 * 100 * tan(13.5 degrees), about 48.
  const VRNMathPoint eye = target - diagonal / 2 / std::tan(13.5 * VRNPI / 180) * axis;
  EXPECT_THAT(target, IsNear(placement.target));
  EXPECT_THAT(eye, IsNear(placement.position));
  // The direction up is not written itself but follows from the other two: with the axis (0, 0,
  // -1), a reference of (-1, 0, 0) gives (0, 1, 0).
  EXPECT_THAT(Cross(axis, reference), IsNear(placement.up));
  const SdaiAppInstance* clipping = camera->GetAttr("SHAPE_CLIPPING")[0].AsInstance();
  EXPECT_DOUBLE_EQ(*clipping->GetAttr("POSITION")
                        .AsInstance()
                        ->GetAttr("LOCATION")
                        .AsInstance()
                        ->GetAttr("COORDINATES")[2]
                        .AsReal(),
                   20);

  // The view shows both annotations and the left face.
  int shown = 0;
  for (const SdaiAppInstance* item : capture->GetAttr("ITEMS").Instances()) {
    // The items also hold things other than callouts, so their plain number would not do; each
    // callout adds 1.
    shown += item->IsKindOf("DRAUGHTING_CALLOUT");
  }
  EXPECT_EQ(shown, 2);
  const auto values = PropertiesOf(file, capture);
  EXPECT_EQ(values.at("number of annotations"), 2);
  // The left face measures 20 x 30 = 600. The whole box would give 2200, so this also shows that
  // the limit to one face was kept.
  EXPECT_NEAR(values.at("visible geometry surface area"), kLeftArea, 1e-9);
  EXPECT_THAT(file.Each("MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP", "NAME"),
              ElementsAre("Top view"));

  // The default view leaves out the hidden annotation.
  const SdaiAppInstance* default_view = Named(file, "DRAUGHTING_MODEL", "default saved view");
  ASSERT_TRUE(default_view);
  const auto shown_by_default = default_view->GetAttr("ITEMS").Instances();
  // The items are compared by identity: the default view must refer to the very callout that the
  // file has under this name, not to another of the same name.
  EXPECT_TRUE(std::ranges::any_of(shown_by_default, [&](const SdaiAppInstance* item) {
    return item == Named(file, "DRAUGHTING_CALLOUT", "Length 40");
  }));
  EXPECT_FALSE(std::ranges::any_of(shown_by_default, [&](const SdaiAppInstance* item) {
    return item == Named(file, "DRAUGHTING_CALLOUT", "Hidden");
  }));
  const auto geometric_views = file.All("DEFAULT_MODEL_GEOMETRIC_VIEW");
  ASSERT_THAT(geometric_views, SizeIs(1));
  // The geometric view must lead to the default view and not to "Top view", although both are
  // draughting models.
  EXPECT_EQ(geometric_views[0]->GetAttr("REP").AsInstance(), default_view);
  EXPECT_EQ(PropertiesOf(file, default_view).at("number of annotations"), 1);
}

TEST_F(AnnotationExport, FromInternalVersionThreeASavedViewMeasuresNoConstructionGeometry) {
  writing.schema = StepEdition::kAp242e2;
  geometry::Sketch sketch;
  // The box is the first thing in the sketch, so its top face has the same id as in Box() and
  // kTopFace can be used for it.
  sketch.AddRoot(geometry::Solid{{sketch.AddBox({0, 0, 0}, {10, 20, 30})}});
  const geometry::CurveId axis = sketch.AddPolyline({{5, 10, 0}, {5, 10, 10}});
  // The line from z = 0 to z = 10 is in a set that is listed as construction geometry below, which
  // is what tells it from the faces of the solid.
  const geometry::BodyId aids = sketch.AddSet({axis});
  const auto exact = std::make_shared<ExactPart>();
  exact->shape = std::move(sketch.shape);
  exact->construction = {{.name = "aids", .bodies = {aids}}};
  const VRNDocument_var part = PartWith(
      {.saved_views = {
           {.name = "Axis", .geometry = GeometryLinks{kTopFace, geometry::ItemId(axis).ToInt()}}}});
  part->content.exact = exact;
  // The saved view links the top face and the line. With version 0 the line counts with its length
  // of 10, with version 3 it counts as 0, and the area of the face stays 200 in both.
  for (const auto& [version, length] : {std::pair{0, 10.0}, {3, 0.0}}) {
    SCOPED_TRACE(version);
    writing.internal_version = version;
    ASSERT_EQ(Export(part), S_OK);
    const WrittenFile file = Read();
    // The value must be there in both versions: a length of 0 is stated and not left out, or at()
    // would throw.
    const auto values = PropertiesOf(file, Named(file, "DRAUGHTING_MODEL", "Axis"));
    EXPECT_NEAR(values.at("visible geometry surface area"), kTopArea, 1e-9);
    EXPECT_NEAR(values.at("visible geometry curve length"), length, 1e-9);
  }
}

TEST_F(AnnotationExport, APartWithoutAnnotationsHasADefaultViewInEditionTwoWhenTheyAreExported) {
  struct Case {
    StepEdition schema;
    AnnotationLevel annotations;
    size_t part_views;
  };
  // The default view of a part needs both the second edition and exported annotations, so each of
  // the other two cases takes away one of these conditions.
  for (const Case& test : {Case{StepEdition::kAp242e2, AnnotationLevel::kGraphic, 1},
                           Case{StepEdition::kAp242e2, AnnotationLevel::kNone, 0},
                           Case{StepEdition::kAp242, AnnotationLevel::kGraphic, 0}}) {
    SCOPED_TRACE(InfoOf(test.schema).key);
    writing.schema = test.schema;
    writing.annotations = test.annotations;
    ASSERT_EQ(Export(NewPart("plain")), S_OK);
    ExpectConformance();
    EXPECT_EQ(Read().Count("DEFAULT_MODEL_GEOMETRIC_VIEW"), test.part_views);
    // An assembly has one of its own whatever is exported of annotations.
    const VRNDocument_var assembly = NewAssembly("rig");
    Place(assembly->RootProduct(), NewPart("plain"), {.name = "plain.1"});
    ASSERT_EQ(Export(assembly), S_OK);
    ExpectConformance();
    // The file holds the part's own view, if any, and one for the assembly in the second edition.
    // The three cases thus expect 2, 1 and 0.
    EXPECT_EQ(Read().Count("DEFAULT_MODEL_GEOMETRIC_VIEW"),
              test.part_views + (test.schema == StepEdition::kAp242e2 ? 1 : 0));
  }
}

TEST_F(AnnotationExport, FilledTextIsTriangulatedInItsPlane) {
  Annotation note = Square("Note");
  // The type decides the name of the geometric set that is looked up below: "note" here, where the
  // square of the other tests has "linear dimension".
  note.type = {"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote"};
  // A 10 x 10 square with a 2 x 2 hole.
  note.drawing.items = {
      {.shape = AnnotationFill{{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
                               {{{4, 4, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}}, true}},
       .style = kRedDashed}};
  ASSERT_EQ(Export(PartWith({.annotations = {note}, .views = {ViewOf("Top", {0})}})), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();
  EXPECT_EQ(Named(file, "TESSELLATED_GEOMETRIC_SET", "note")
                ->GetAttr("CHILDREN")[0]
                .AsInstance()
                ->GetInstanceTypeName(),
            "COMPLEX_TRIANGULATED_SURFACE_SET");
  const auto values =
      PropertiesOf(file, file.All("CHARACTERIZED_ITEM_WITHIN_REPRESENTATION").at(0));
  // The square of 100 less the hole of 4 leaves 96. A hole that was filled as an outline of its
  // own would not give this area.
  EXPECT_NEAR(values.at("tessellated surface area"), 96, 1e-9);
  EXPECT_NEAR(values.at("tessellated surface centre pointz"), 5, 1e-9);
  // An outline with holes is cut into n + 2h - 2 triangles without extra points: 8 corners and 1
  // hole give 8 + 2 - 2 = 8.
  EXPECT_EQ(values.at("number of facets"), 8);
}

TEST_F(AnnotationExport, AnItemThatLooksOtherwiseOverRidesItsAnnotationsStyle) {
  Annotation annotation = Square();
  // The blue line differs from the red, dashed style of the annotation, while the square matches
  // it. So exactly one over-riding style is expected.
  annotation.drawing.items.push_back(
      Line({{0, -2, 0}, {10, -2, 0}}, PolylineMode::kOpen, {.colour = Colour{0, 0, 1}}));
  for (const bool tessellated : {true, false}) {
    const ScopedVariable variable("VRNDXDisableQANStepTess", tessellated ? "" : "1");
    // In the tessellated pass the variable must be absent, not merely empty, so it is removed
    // after it has been set.
    if (tessellated) unsetenv("VRNDXDisableQANStepTess");
    ASSERT_EQ(Export(PartWith({.annotations = {annotation}, .views = {ViewOf("Top", {0})}})), S_OK);
    ExpectConformance();
    const WrittenFile file = Read();
    const auto over_riding = file.All("OVER_RIDING_STYLED_ITEM");
    ASSERT_THAT(over_riding, SizeIs(1));
    EXPECT_EQ(over_riding[0]->GetAttr("OVER_RIDDEN_STYLE").AsInstance()->GetAttr("NAME").Text(),
              "Length 40");
    EXPECT_EQ(over_riding[0]->GetAttr("ITEM").AsInstance()->GetAttr("NAME").Text(),
              "over riding style set");
    // The geometric curve set is the form without tessellation. The callout around it is the same
    // in both forms, so its number does not change.
    EXPECT_EQ(file.Count("GEOMETRIC_CURVE_SET") > 0, !tessellated);
    EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), 1);
  }
}

TEST_F(AnnotationExport, DamagedAnnotationsLeaveTheSoundOnesWhole) {
  Annotation arcs = Square("Arcs");
  // None of these arcs can be drawn as given: one has an infinite end, one angles so large that
  // they have lost all precision, and one a start that is not a number. The annotation is still
  // expected in the file.
  arcs.drawing.items = {
      {.shape = PlaneArc{.centre = {0, 0, 0},
                         .radius = 1,
                         .start = 0,
                         .end = std::numeric_limits<double>::infinity()}},
      {.shape = PlaneArc{.centre = {0, 0, 0}, .radius = 1, .start = 1e300, .end = -1e300}},
      {.shape = PlaneArc{.centre = {0, 0, 0}, .radius = 1, .start = std::nan(""), .end = 1}}};
  // Neither line can be drawn, as one has no points and the other a coordinate that is not a
  // number. Unlike the annotation with the arcs, this one must not appear.
  Annotation empty = Square("Empty callout");
  empty.drawing.items = {Line({}, PolylineMode::kClosed),
                         Line({{std::nan(""), 0, 0}, {1, 1, 0}}, PolylineMode::kOpen)};
  // Its own drawing is empty and it has just a leader, which is enough for it to be written.
  Annotation leader_only = Square("Leader only");
  leader_only.drawing.items.clear();
  AnnotationDrawing leader{.plane = FrontPlane()};
  leader.items = {Line({{0, 5, 0}, {0, 30, 0}}, PolylineMode::kOpen)};
  leader_only.leaders = {leader};
  Annotation cyclic = Square("Cyclic");
  cyclic.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple"};
  // Rank 3 is this annotation itself, 4 is the one that points back at it, and 99 does not exist.
  // A single relationship is to remain.
  cyclic.datum_targets = {3, 4, 99};
  Annotation back = Square("Back");
  back.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumTarget"};
  back.datum_targets = {3};
  // Among these ids the top face is the one that the part has; the others must be dropped without
  // taking the good link along.
  back.links = {-5, 0, 1 << 30, kTopFace};
  // The order sets the ranks used above: the cyclic datum is 3 and its counterpart 4. The view
  // also names a rank 77 and the saved view a rank 9, beyond the six annotations, and the saved
  // view links geometry that does not exist.
  AnnotationSet set{
      .annotations = {arcs, empty, Square(), cyclic, back, leader_only},
      .views = {ViewOf("Top", {0, 1, 2, 3, 4, 5, 77})},
      .saved_views = {
          {.name = "Broken", .annotations = {9, 2}, .geometry = GeometryLinks{-1, 12345}}}};
  // Both schemas are run with and without tessellation, since the damaged items take a different
  // way through the exporter in each form.
  for (const StepEdition schema : {StepEdition::kAp242e2, StepEdition::kAp214e3}) {
    writing.schema = schema;
    for (const bool tessellated : {true, false}) {
      const ScopedVariable variable("VRNDXDisableQANStepTess", "1");
      if (tessellated) unsetenv("VRNDXDisableQANStepTess");
      ASSERT_EQ(Export(PartWith(set)), S_OK);
      ExpectConformance();
      const WrittenFile file = Read();
      // Five of the six annotations remain, all but "Empty callout", and each keeps its link to
      // the top face, hence also the 5 usages below.
      EXPECT_THAT(file.Each("DRAUGHTING_MODEL_ITEM_ASSOCIATION", "NAME"), SizeIs(5));
      const Texts written = file.Each("ANNOTATION_OCCURRENCE", "NAME");
      EXPECT_THAT(written, IsSupersetOf({"Arcs", "Length 40", "Cyclic", "Back", "Leader only"}));
      EXPECT_THAT(written, Not(Contains("Empty callout")));
      // The comparison of the schemas stands for a number: 1 in the second edition of AP242, and 0
      // in AP214, which has no callouts to relate.
      EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT_RELATIONSHIP"), schema == StepEdition::kAp242e2);
      EXPECT_EQ(file.Count("GEOMETRIC_ITEM_SPECIFIC_USAGE"), 5);
    }
  }
}

// Everything that an annotation can hold: a callout with an arc, a fill and a leader, a datum with
// its target, and a saved view with a camera that clips.
AnnotationSet EverythingAtOnce() {
  Annotation callout = Square("Length 40");
  callout.drawing.items.push_back(
      {.shape = PlaneArc{.centre = {5, 5, 0}, .radius = 2, .start = 0, .end = 1}});
  callout.drawing.items.push_back(
      {.shape = AnnotationFill{{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}}}, .style = kRedDashed});
  AnnotationDrawing leader{.plane = FrontPlane(), .style = kRedDashed};
  leader.items = {Line({{0, 5, 0}, {0, 30, 0}}, PolylineMode::kOpen, kRedDashed)};
  callout.leaders = {leader};
  Annotation datum = Square("Datum A");
  datum.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple"};
  // Rank 2 is the target, which is third in the set returned below; a change of the order there
  // must be followed here.
  datum.datum_targets = {2};
  Annotation target = Square("Target A1");
  target.type = {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumTarget"};
  // The target is hidden, yet the saved view below names it by its rank 2, while it leaves out the
  // visible datum.
  target.visible = false;
  const CameraPlacement placement{
      .position = {0, 0, 100}, .direction = {0, 0, -1}, .up = {0, 1, 0}, .target = {0, 0, 0}};
  return {.annotations = {callout, datum, target},
          .views = {ViewOf("Top", {0, 1, 2})},
          .saved_views = {{.name = "Top view",
                           // As read from a file: neither angle nor distance.
                           .camera = Camera{placement, {Projection::kParallel, 0, 0}},
                           .clipping_plane = PlaneAtHeight(10),
                           .annotations = {0, 2}}}};
}

// Tells where the part is exported: on its own, or placed twice in an assembly that goes into one
// file or into one for each part.
struct Placing {
  AssemblyMode mode;
  bool in_assembly;
};

class EverySchemaUnitAndPlace
    : public AnnotationExport,
      public WithParamInterface<std::tuple<StepEdition, OutputUnit, Placing>> {};

TEST_P(EverySchemaUnitAndPlace, EveryAnnotationAndViewIsWrittenSoundly) {
  const auto [schema, unit, place] = GetParam();
  writing.schema = schema;
  writing.unit = unit;
  writing.assembly_mode = place.mode;
  settings.validation.level = ValidationSettings::kOn;
  const VRNDocument_var part = PartWith(EverythingAtOnce());
  // The file that holds the part and its annotations. It becomes the assembly's file when
  // everything goes into one; with a file per part, the part is still found in block.stp.
  std::string name = "block.stp";
  if (place.in_assembly) {
    const VRNDocument_var assembly = NewAssembly("rig");
    Place(assembly->RootProduct(), part, {.name = "block.1"});
    // The part is placed a second time, but its shape and annotations belong to the part and must
    // be written once: a single annotation plane is expected below.
    Place(assembly->RootProduct(), part, {.name = "block.2", .placement = Shifted({50, 0, 0})});
    ASSERT_EQ(Export(assembly, "rig.stp"), S_OK);
    if (place.mode == AssemblyMode::kOneFile) name = "rig.stp";
  } else {
    ASSERT_EQ(Export(part, name), S_OK);
  }
  ExpectConformance();
  // The views that map the part add no geometry to it.
  const VRNDocument_var back = Reopen(name);
  ASSERT_TRUE(back);
  // Read back, the assembly has a solid for each of its two placed parts, the part alone has one.
  // Geometry added by the views would raise these numbers.
  EXPECT_EQ(CountContent(*back).solids, name == "rig.stp" ? 2 : 1);
  const WrittenFile file = Read(name);
  // This relies on the order of the enumeration: both editions of AP242 must come after the other
  // schemas tested here.
  const bool ap242 = schema >= StepEdition::kAp242;
  EXPECT_THAT(file.Each("ANNOTATION_PLANE", "NAME"), ElementsAre("Top"));
  const Texts occurrences = file.Each("ANNOTATION_OCCURRENCE", "NAME");
  EXPECT_THAT(occurrences, IsSupersetOf({"Length 40", "Datum A", "Target A1"}));
  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), ap242 ? 3 : 0);
  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT_RELATIONSHIP"), ap242 ? 1 : 0);
  // All three annotations come from Square() and keep its link to the top face, so there is one
  // usage for each.
  EXPECT_EQ(file.Count("GEOMETRIC_ITEM_SPECIFIC_USAGE"), 3);
  // The view shows the whole part: what it maps is the representation of the part's shape.
  const SdaiAppInstance* view = Named(file, "DRAUGHTING_MODEL", "Top view");
  ASSERT_TRUE(view);
  for (const SdaiAppInstance* item : view->GetAttr("ITEMS").Instances()) {
    // The callouts and the camera may be among the items too; the check concerns those that map a
    // representation.
    if (!item->IsKindOf("MAPPED_ITEM")) continue;
    const SdaiAppInstance* shown =
        item->GetAttr("MAPPING_SOURCE").AsInstance()->GetAttr("MAPPED_REPRESENTATION").AsInstance();
    EXPECT_TRUE(std::ranges::any_of(
        file.All("SHAPE_DEFINITION_REPRESENTATION"), [&](const SdaiAppInstance* definition) {
          return definition->GetAttr("USED_REPRESENTATION").AsInstance() == shown;
        }));
  }
  const double scale = unit == OutputUnit::kInch ? kInch : 1;
  // The saved view names no geometry and so shows the whole box: 2 * (200 + 300 + 600) = 2200
  // square millimetres. An area in square inches is brought back by multiplying with 25.4 twice.
  EXPECT_NEAR(PropertiesOf(file, view).at("visible geometry surface area") * scale * scale, 2200,
              1e-6);
  EXPECT_EQ(file.Count("CAMERA_MODEL_D3_MULTI_CLIPPING"), schema == StepEdition::kAp214e3 ? 0 : 1);
  EXPECT_EQ(file.Count("DEFAULT_MODEL_GEOMETRIC_VIEW") > 0, schema == StepEdition::kAp242e2);
  // In an assembly's file several shapes own properties. The one wanted is that of the part with
  // the saved view, recognised by the number of views stated for it.
  const SdaiAppInstance* shape = nullptr;
  for (const SdaiAppInstance* property : file.All("PROPERTY_DEFINITION")) {
    const SdaiAppInstance* owner = property->GetAttr("DEFINITION").AsInstance();
    if (IsKindOf(owner, "PRODUCT_DEFINITION_SHAPE") &&
        PropertiesOf(file, owner).contains("number of views")) {
      shape = owner;
    }
  }
  ASSERT_TRUE(shape);
  EXPECT_EQ(PropertiesOf(file, shape).at("number of annotations"), 3);
  EXPECT_EQ(PropertiesOf(file, shape).at("number of views"), 1);
}

// Four schemas, two units and three placings make 24 runs. A part that is exported alone is run in
// one mode.
INSTANTIATE_TEST_SUITE_P(Export, EverySchemaUnitAndPlace,
                         Combine(Values(StepEdition::kAp203e2, StepEdition::kAp214e3,
                                        StepEdition::kAp242, StepEdition::kAp242e2),
                                 Values(OutputUnit::kMillimetre, OutputUnit::kInch),
                                 Values(Placing{AssemblyMode::kOneFile, false},
                                        Placing{AssemblyMode::kOneFile, true},
                                        Placing{AssemblyMode::kFilePerPart, true})));

TEST_F(AnnotationExport, PartsInOneFileKeepTheirAnnotationsApartByContext) {
  writing.schema = StepEdition::kAp242e2;
  const VRNDocument_var assembly = NewAssembly("rig");
  for (const char* name : {"left", "right"}) {
    VRNDocument_var part = PartWith({.annotations = {Square(name)}, .views = {ViewOf("Top", {0})}});
    // Both parts are made under the name "block", so they are given paths and part numbers of
    // their own to be told apart in the assembly.
    part->Rename(Concat("/parts/", name, ".VRNPart"));
    part->RootProduct().Properties().part_number = name;
    Place(assembly->RootProduct(), part, {.name = Concat(name, ".1")});
  }
  ASSERT_EQ(Export(assembly), S_OK);
  ExpectConformance();
  const WrittenFile file = Read();
  std::set<const SdaiAppInstance*> contexts;
  for (const SdaiAppInstance* model : file.All("DRAUGHTING_MODEL")) {
    // The models with an empty name are the ones compared here; there must be one context for each
    // of the two parts, or their annotations would be mixed.
    if (model->GetAttr("NAME").Text().empty()) {
      contexts.insert(model->GetAttr("CONTEXT_OF_ITEMS").AsInstance());
    }
  }
  EXPECT_EQ(contexts.size(), 2);
  std::set<const SdaiAppInstance*> shapes;
  for (const SdaiAppInstance* view : file.All("DEFAULT_MODEL_GEOMETRIC_VIEW")) {
    shapes.insert(view->GetAttr("OF_SHAPE").AsInstance());
  }
  EXPECT_EQ(shapes.size(), 3);  // each part's, and the assembly's
}

TEST_F(AnnotationExport, AssemblyAnnotationsGoToTheAssemblysFileWithoutForeignLinks) {
  writing.assembly_mode = AssemblyMode::kFilePerPart;
  writing.assembly_annotations = true;
  const VRNDocument_var assembly = NewAssembly("rig");
  Place(assembly->RootProduct(), PartWith(EverythingAtOnce()), {.name = "block.1"});
  ASSERT_EQ(Export(assembly, "rig.stp"), S_OK);
  ExpectConformance();
  // The part has its annotations in memory, but with this setting its own file must hold none of
  // them.
  EXPECT_EQ(Read("block.stp").Count("DRAUGHTING_MODEL"), 0);
  const WrittenFile file = Read("rig.stp");
  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), 3);
  // The linked faces are in block.stp, and an instance in rig.stp cannot refer to one in another
  // file. So the links are left out, and with them the area that would be measured on the faces.
  EXPECT_EQ(file.Count("GEOMETRIC_ITEM_SPECIFIC_USAGE"), 0);
  EXPECT_FALSE(PropertiesOf(file, file.All("CHARACTERIZED_ITEM_WITHIN_REPRESENTATION").at(0))
                   .contains("affected area"));
}

TEST_F(AnnotationExport, TheCommandLineConvertsASavedPartWithItsAnnotations) {
  const VRNDocument_var part = PartWith(EverythingAtOnce());
  // The part goes through a file of the host's own format, so this also covers that the
  // annotations survive being saved and loaded by another process.
  VRNDocumentServices::SaveAs(*part, folder / "block.VRNPart");
  for (const StepEdition edition :
       {StepEdition::kAp242, StepEdition::kAp242e2, StepEdition::kAp214e3}) {
    const std::string schema(InfoOf(edition).key);
    for (const char* unit : {"mm", "inch"}) {
      SCOPED_TRACE(Concat(schema, ' ', unit));
      const ProgramResult result =
          RunPelorin({"convert", folder / "block.VRNPart", folder / "out.stp", "--schema", schema,
                      "--unit", unit});
      ASSERT_EQ(result.exit_code, 0) << result.err;
      EXPECT_THAT(Read().Each("ANNOTATION_OCCURRENCE", "NAME"),
                  IsSupersetOf({"Length 40", "Datum A", "Target A1"}));
      // The program did the export here and not the fixture, so the fixture's schema is set by
      // hand to the one that the program was given.
      writing.schema = edition;
      ExpectConformance();
    }
  }
  const ProgramResult result =
      RunPelorin({"convert", folder / "block.VRNPart", folder / "old.stp", "--schema", "ap214"});
  // Losing the annotations does not count as a failed conversion: the exit code stays 0, and the
  // message on the error stream names the part.
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_THAT(result.err, HasSubstr("annotations and saved views of block are left out"));
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

TEST_F(AnnotationExport, AnEnvironmentMadeWithoutGeometryWritesAnnotationsWithEmptySets) {
  VRNDocumentServices::SaveAs(*PartWith({.annotations = {Square()}, .views = {ViewOf("Top", {0})}}),
                              folder / "block.VRNPart");
  // The variable is read when the module is loaded, so it is given to a program of its own.
  const ProgramResult result =
      RunProgram({"env", "VRNDXStepAP242QANMode=2", PelorinProgram(), "convert",
                  folder / "block.VRNPart", folder / "out.stp"});
  // The error text is added to the failure, as the messages of the other process do not reach the
  // fixture's journal.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("annotations of block are written without their geometry"));
  const WrittenFile file = Read();
  const auto sets = file.All("TESSELLATED_GEOMETRIC_SET");
  // The set is still written, so that the occurrence and the callout have something to refer to,
  // but it has no children.
  ASSERT_THAT(sets, SizeIs(1));
  EXPECT_TRUE(std::ranges::empty(sets[0]->GetAttr("CHILDREN").Instances()));
  EXPECT_EQ(file.Count("TESSELLATED_CURVE_SET"), 0);
  EXPECT_THAT(file.Each("TESSELLATED_ANNOTATION_OCCURRENCE", "NAME"), ElementsAre("Length 40"));
  EXPECT_EQ(file.Count("DRAUGHTING_CALLOUT"), 1);
  // Nothing drawn was measured, but the linked face was.
  const SdaiAppInstance* owner =
      Named(file, "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION", "Length 40");
  ASSERT_TRUE(owner);
  const auto values = PropertiesOf(file, owner);
  EXPECT_FALSE(values.contains("tessellated curve length"));
  // The area is 10 * 20 = 200. It is measured on the linked face of the part and does not depend
  // on the drawing, so it remains when the drawn geometry is left out.
  EXPECT_NEAR(values.at("affected area"), kTopArea, 1e-9);
}

}  // namespace
}  // namespace pelorin

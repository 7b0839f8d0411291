// Graphic annotations and saved views through a conversion and a new open, on the command line as
// a user runs it. What arrives is held against what the hand-written samples state, and against
// arithmetic on their coordinates, never against a first import.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "host/base/files.h"
#include "host/document/annotations.h"
#include "host/document/document.h"
#include "host/document/exact_part.h"
#include "support/imported.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::UnorderedElementsAreArray;
using Names = std::vector<std::string>;
using namespace std::string_literals;

// The distance is Euclidean over x, y and z and must stay strictly below the tolerance. The
// matcher has no description of its own, so the coordinates sent to the listener are what makes a
// failed comparison readable.
MATCHER_P2(IsNear, point, tolerance, "") {
  *result_listener << '(' << arg.x << ", " << arg.y << ", " << arg.z << ')';
  return Distance(arg, point) < tolerance;
}

// Lengths and centroids of curves, summed segment by segment in the part's coordinates.
struct CurveMeasures {
  int segments = 0;
  double length = 0;
  // The sum of segment midpoints weighted by segment length; it becomes a centroid only when
  // divided by the total length.
  VRNMathVector moment;

  void Add(const VRNMathPoint& from, const VRNMathPoint& to) {
    const double piece = Distance(from, to);
    ++segments;
    length += piece;
    // Half the sum of the ends is the midpoint, and the piece's length is its weight. From (0, 0,
    // 0) to (4, 0, 0) the piece is 4 and adds (8, 0, 0), so that segment alone has its centre at x
    // = 8 / 4 = 2.
    moment += (VRNMathVector(from) + VRNMathVector(to)) * (piece / 2);
  }
  void AddLoop(const std::vector<VRNMathPoint>& corners) {
    // The remainder leads from the last corner back to the first. The first corner must therefore
    // not be repeated at the end of the list, or a segment of length zero would be counted too.
    for (size_t i = 0; i < corners.size(); ++i) Add(corners[i], corners[(i + 1) % corners.size()]);
  }
  // Needs a total length above zero, since it divides by it.
  VRNMathPoint Centre() const { return VRNMathPoint(moment * (1 / length)); }
};

// A triangle that a sample fills.
struct Fill {
  std::vector<VRNMathPoint> corners;  // in the part's coordinates
  double area;
  VRNMathPoint centre;
};

// What a hand-written sample states of one annotation: its validation properties, and what its
// instances say. Faces are named by their outward normals.
struct Stated {
  std::string name;
  AnnotationType type;
  Colour colour;
  // Compared without regard to order; exactly one link must lead to a face with each of these
  // normals.
  std::vector<VRNMathVector> faces;
  // The segments, length and centre cover the annotation's curves without the outline of a fill.
  // ExpectAnnotation adds the outline where a schema turns fills into curves.
  int segments;
  double length;
  VRNMathPoint centre;
  std::optional<Fill> fill;
};

struct StatedView {
  std::string name;
  // Any point of the plane serves: ExpectSample compares only the offset along the normal.
  VRNMathPoint origin;
  VRNMathVector normal;
  Names annotations;
};

struct StatedSavedView {
  std::string name;
  VRNMathPoint target;  // the camera's location, a view plane distance along its direction
  VRNMathVector direction;
  VRNMathVector up;
  Names annotations;
};

struct Sample {
  std::string file;
  std::vector<Stated> annotations;
  std::vector<StatedView> views;
  std::vector<StatedSavedView> saved_views;
};

// A block has one plane face in each of these directions, so an outward normal is enough to
// identify a face, whatever number a file or an import gives it.
const VRNMathVector kLeft{-1, 0, 0}, kRight{1, 0, 0}, kTop{0, 0, 1}, kBottom{0, 0, -1};
const AnnotationType kLinear{"QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension"};
const AnnotationType kFlatness{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Flatness"};

// Test cases keep pointers to this object, which is why it is a static that outlives them. The
// numbers of the fill follow from its corners: the base runs from x = 28.5 to 31.5 and the height
// from y = 15 to 19, so the area is 3 * 4 / 2 = 6, and the centre has y = (15 + 19 + 19) / 3 =
// 17.667.
const Sample& Ap242Sample() {
  static const Sample sample{
      .file = "pmi_block_ap242.stp",
      .annotations =
          {{"Length 40",
            kLinear,
            {0, 0, 1},
            {kLeft, kRight},
            14,
            104,
            {20.139423077, -8.100961538, 10}},
           {"Note 1",
            {"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote"},
            {1, 0, 1},
            {kTop},
            7,
            45,
            {29.988888889, 29.622222222, 10},
            // (0, 0), (4, -1.5), (4, 1.5) placed at (30, 15, 10) with its first axis along y.
            Fill{{{30, 15, 10}, {31.5, 19, 10}, {28.5, 19, 10}}, 6, {30, 17.6666666667, 10}}},
           {"Flatness 1", kFlatness, {1, 0, 0}, {kTop}, 14, 82, {18.301829268, 0, 18.841463415}},
           {"Datum A",
            {"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple"},
            {0, 0.5, 0},
            {kBottom},
            11,
            46.0440037453,
            {20, 0, -7.110503151}}},
      .views = {{"Top plane", {0, 0, 10}, {0, 0, 1}, {"Length 40", "Note 1"}},
                {"Front plane", {0, 0, 0}, {0, -1, 0}, {"Flatness 1", "Datum A"}}},
      .saved_views = {{"Top view", {20, 10, 10}, {0, 0, -1}, {0, 1, 0}, {"Length 40", "Note 1"}},
                      {"Front view",
                       {20, 0, 5},
                       {0, 1, 0},
                       {0, 0, 1},
                       {"Length 40", "Flatness 1", "Datum A"}}}};
  return sample;
}

// Both annotations lie in the plane y = 0. "Length 40" has the same segments and length as in the
// other sample but is drawn downwards in z, so its centre has -8.10 as z and not as y. Without
// saved views, the comparison in ExpectSample comes down to their count being zero.
const Sample& Ap214Sample() {
  static const Sample sample{
      .file = "pmi_block_ap214.stp",
      .annotations =
          {{"Length 40",
            kLinear,
            {0, 0, 1},
            {kLeft, kRight},
            14,
            104,
            {20.139423077, 0, -8.100961538}},
           {"Flatness 1", kFlatness, {1, 0, 0}, {kTop}, 14, 82, {18.301829268, 0, 18.841463415}}},
      .views = {{"Front plane", {0, 0, 0}, {0, -1, 0}, {"Length 40", "Flatness 1"}}},
      .saved_views = {}};
  return sample;
}

// The hand-written sample as the part of an assembly, placed off the origin and turned. The
// assembly's shape has a context of its own, or the part's.
std::string AsAssembly(std::string text, bool shares_context = false) {
  // The new instances refer to instances of the sample by number, such as #8, #156 and #157, so a
  // sample must keep those numbers and leave those from #1000 on free. The part is placed at (100,
  // 50, 0) with its x axis turned to y, so coordinates left in the assembly's frame by mistake
  // would not match what the sample states.
  static constexpr std::string_view kRoot = R"(
#1000=PRODUCT('rig','rig','',(#3));
#1001=PRODUCT_DEFINITION_FORMATION('','',#1000);
#1002=PRODUCT_DEFINITION('design','',#1001,#7);
#1003=CARTESIAN_POINT('',(100.,50.,0.));
#1004=DIRECTION('',(0.,0.,1.));
#1005=DIRECTION('',(0.,1.,0.));
#1006=AXIS2_PLACEMENT_3D('',#1003,#1004,#1005);
#1007=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#13))
  GLOBAL_UNIT_ASSIGNED_CONTEXT((#10,#11,#12)) REPRESENTATION_CONTEXT('rig','3D'));
#1008=SHAPE_REPRESENTATION('rig',(#1006),#1007);
#1009=PRODUCT_DEFINITION_SHAPE('','',#1002);
#1010=SHAPE_DEFINITION_REPRESENTATION(#1009,#1008);
#1011=NEXT_ASSEMBLY_USAGE_OCCURRENCE('block.1','block.1','',#1002,#8,$);
#1012=PRODUCT_DEFINITION_SHAPE('','',#1011);
#1013=ITEM_DEFINED_TRANSFORMATION('','',#156,#1006);
#1014=(REPRESENTATION_RELATIONSHIP('','',#157,#1008)
  REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#1013) SHAPE_REPRESENTATION_RELATIONSHIP());
#1015=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#1014,#1012);
)";
  std::string root(kRoot.substr(1));
  // Fourteen is the length of the text searched for, closing bracket included. Only the reference
  // in the assembly's shape changes; the context #1007 stays in the file.
  if (shares_context) root.replace(root.find("(#1006),#1007)"), 14, "(#1006),#14)");
  // A STEP file closes its header with ENDSEC; as well, so the search runs from the end to find
  // the one that closes the data section.
  text.insert(text.rfind("ENDSEC;"), root);
  return text;
}

// The long forms that a written file satisfies: the one that its header names, and for the
// second edition of AP242 also that edition's own.
Names LongFormsOf(const std::string& schema) {
  if (schema == "ap242") return {"ap242e1"};
  if (schema == "ap242e2") return {"ap242e3", "ap242e2"};
  // Any other name ends here, so this suits only "ap214e3" among the schemas without tessellation.
  // The test of schemas that hold no annotations names its long forms itself.
  return {"ap214e3"};
}

// Empty findings mean that the file conforms. The checks do not stop at the first failure, so a
// file held against two long forms reports on both.
void ExpectConformance(const std::string& path, const std::string& schema) {
  for (const std::string& long_form : LongFormsOf(schema)) {
    EXPECT_EQ(Part21Findings(path, long_form), "") << long_form;
  }
}

// The sample with a leader added to "Note 1", as another system writes one: a second placed
// content of the callout. Its three points in the part's coordinates are LeaderPoints().
std::string WithLeader(std::string text) {
  // The coordinates are relative to the placement #2005, which moves them by (30, 15, 10) without
  // turning them: (6, 8, 0) becomes (36, 23, 10), the last of LeaderPoints(). A change here needs
  // the same change there.
  static constexpr std::string_view kLeader = R"(
#2000=COORDINATES_LIST('',3,((0.,0.,0.),(6.,0.,0.),(6.,8.,0.)));
#2001=TESSELLATED_CURVE_SET('',#2000,((1,2,3)));
#2002=CARTESIAN_POINT('',(30.,15.,10.));
#2003=DIRECTION('',(0.,0.,1.));
#2004=DIRECTION('',(1.,0.,0.));
#2005=AXIS2_PLACEMENT_3D('',#2002,#2003,#2004);
#2006=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#2005)
  REPRESENTATION_ITEM('note') TESSELLATED_GEOMETRIC_SET((#2001)) TESSELLATED_ITEM());
#2007=TESSELLATED_ANNOTATION_OCCURRENCE('leader',(#184),#2006);
)";
  const std::string callout = "#186=DRAUGHTING_CALLOUT('Note 1',(#185));";
  // The callout must stand in the sample exactly as written above. If it is not found, replace
  // throws std::out_of_range, so the test cannot go on without its leader.
  text.replace(text.find(callout), callout.size(),
               "#186=DRAUGHTING_CALLOUT('Note 1',(#185,#2007));");
  text.insert(text.rfind("ENDSEC;"), kLeader.substr(1));
  return text;
}

std::vector<VRNMathPoint> LeaderPoints() { return {{30, 15, 10}, {36, 15, 10}, {36, 23, 10}}; }

// The outward normal of the face that a link names; nothing for another kind of item.
std::optional<VRNMathVector> NormalOfFace(const ExactPart& part, int link) {
  const auto face = geometry::ItemId::FromInt(link).As<geometry::Face>();
  // A link may name something other than a face of this shape, so this is asked before the row is
  // read.
  if (!part.shape.faces.Has(face)) return std::nullopt;
  const geometry::Face& row = part.shape.faces[face];
  const auto* plane = std::get_if<geometry::Plane>(&part.shape.surfaces[row.surface].geometry);
  if (!plane || !plane->position.axis) return std::nullopt;
  // A face whose sense is opposite to its surface has its outward normal against the plane's axis:
  // an axis of (0, 0, 1) then gives (0, 0, -1).
  return *plane->position.axis * (row.same_sense ? 1.0 : -1.0);
}

// Lengths count as well as directions, so both vectors are expected to be unit vectors. Opposite
// ones differ by 2 and do not match.
bool SameDirection(const VRNMathVector& a, const VRNMathVector& b) { return Norm(a - b) < 1e-9; }

Names NamesOf(const AnnotationSet& set, const AnnotationRanks& ranks) {
  Names names;
  // A rank is a position in the set's list of annotations; at() throws for one beyond its end, so
  // a broken reference fails the test.
  for (const std::uint32_t rank : ranks) names.push_back(set.annotations.at(rank).name);
  return names;
}

void ExpectColour(const CurveStyle& style, const Colour& colour) {
  // The assertion leaves only this helper, before an empty colour could be read; the caller goes
  // on with its other checks.
  ASSERT_TRUE(style.colour);
  // Colours are kept in steps of 1/255.
  EXPECT_NEAR(style.colour->red, colour.red, 0.5 / 255 + 1e-9);
  // The green 0.5 of "Datum A" is the extreme case: it is 127.5 steps, so the nearest kept value
  // lies half a step, about 0.00196, away. The extra 1e-9 leaves room for floating-point error.
  EXPECT_NEAR(style.colour->green, colour.green, 0.5 / 255 + 1e-9);
  EXPECT_NEAR(style.colour->blue, colour.blue, 0.5 / 255 + 1e-9);
}

// The curves and fills of a drawing, in the part's coordinates.
struct Drawn {
  CurveMeasures curves;
  double fill_area = 0;
  // Triangle centroids weighted by area, with holes negative; divided by fill_area it gives the
  // centre of the fill.
  VRNMathVector fill_moment;
};

// Adds to what is already in the result. Points are stored relative to the drawing's plane and are
// evaluated through it first, so that lengths and centres can be compared with the stated ones in
// the part's coordinates.
void AddDrawing(const AnnotationDrawing& drawing, Drawn& drawn) {
  for (const AnnotationItem& item : drawing.items) {
    if (const auto* line = std::get_if<AnnotationPolyline>(&item.shape)) {
      std::vector<VRNMathPoint> points;
      for (const VRNMathPoint& point : line->points)
        points.push_back(drawing.plane.EvalPoint(point));
      // In this mode the points form separate pairs: four points give the segments 0-1 and 2-3,
      // with nothing drawn from 1 to 2. The chain below must therefore be skipped.
      if (line->mode == PolylineMode::kSegments) {
        for (size_t i = 1; i < points.size(); i += 2) drawn.curves.Add(points[i - 1], points[i]);
        continue;
      }
      for (size_t i = 1; i < points.size(); ++i) drawn.curves.Add(points[i - 1], points[i]);
      // The chain stops at the last point, so the closing segment is added here: a closed triangle
      // of 3 points counts 2 segments from the chain and 1 from this line.
      if (line->mode == PolylineMode::kClosed) drawn.curves.Add(points.back(), points.front());
    } else if (const auto* fill = std::get_if<AnnotationFill>(&item.shape)) {
      for (const Outline& outline : *fill) {
        std::vector<VRNMathPoint> corners;
        for (const VRNMathPoint& point : outline.points) {
          corners.push_back(drawing.plane.EvalPoint(point));
        }
        // A fan from the first corner: the samples fill convex outlines.
        for (size_t i = 2; i < corners.size(); ++i) {
          // Half the length of the cross product is the triangle's area. For the fill of "Note 1"
          // the edges are (1.5, 4, 0) and (-1.5, 4, 0), the product is 12 long and the area is 6.
          const double area = Norm(Cross(corners[i - 1] - corners[0], corners[i] - corners[0])) / 2;
          drawn.fill_area += outline.is_hole ? -area : area;
          // The sum of three corners divided by 3 is the triangle's centroid, weighted here by the
          // signed area so that a hole pulls the centre away from itself.
          drawn.fill_moment += (VRNMathVector(corners[0]) + VRNMathVector(corners[i - 1]) +
                                VRNMathVector(corners[i])) *
                               ((outline.is_hole ? -area : area) / 3);
        }
      }
    } else {
      // A shape that is not measured must fail the test, or it would be missing from the sums
      // without a word.
      ADD_FAILURE() << "The samples draw no arcs";
    }
  }
}

// Tessellated forms keep fills; curves carry a fill's outline among the annotation's curves.
void ExpectAnnotation(const ExactPart& part, const Annotation& annotation, const Stated& stated,
                      bool tessellated) {
  SCOPED_TRACE(stated.name);
  EXPECT_EQ(annotation.type, stated.type);
  EXPECT_TRUE(annotation.visible);
  ExpectColour(annotation.drawing.style, stated.colour);
  for (const AnnotationItem& item : annotation.drawing.items)
    ExpectColour(item.style, stated.colour);
  EXPECT_TRUE(annotation.leaders.empty());

  std::vector<VRNMathVector> normals;
  for (const int link : annotation.links) {
    const auto normal = NormalOfFace(part, link);
    // Stops before an empty normal is read, and names the link, which the comparison of directions
    // below could not do.
    ASSERT_TRUE(normal) << "link " << link << " names no plane face";
    normals.push_back(*normal);
  }
  // Equal counts, together with exactly one match for each stated face, pair links and faces one
  // to one in whatever order they arrive.
  ASSERT_EQ(normals.size(), stated.faces.size());
  for (const VRNMathVector& face : stated.faces) {
    EXPECT_EQ(std::ranges::count_if(normals, [&](const auto& n) { return SameDirection(n, face); }),
              1);
  }

  Drawn drawn;
  AddDrawing(annotation.drawing, drawn);
  CurveMeasures expected;
  expected.segments = stated.segments;
  expected.length = stated.length;
  // The moment is rebuilt from the stated centre, so that an outline can be added to it and
  // Centre() then gives the combined centroid.
  expected.moment = VRNMathVector(stated.centre) * stated.length;
  // For "Note 1" written as curves, this raises 7 segments to 10 and the length 45 by the
  // triangle's perimeter, 3 + 2 * 4.272, to about 56.544.
  if (stated.fill && !tessellated) expected.AddLoop(stated.fill->corners);
  EXPECT_EQ(drawn.curves.segments, expected.segments);
  EXPECT_NEAR(drawn.curves.length, expected.length, 1e-6);
  EXPECT_THAT(drawn.curves.Centre(), IsNear(expected.Centre(), 1e-6));
  if (stated.fill && tessellated) {
    EXPECT_NEAR(drawn.fill_area, stated.fill->area, 1e-6);
    EXPECT_THAT(VRNMathPoint(drawn.fill_moment * (1 / drawn.fill_area)),
                IsNear(stated.fill->centre, 1e-6));
  } else {
    // Exact zero is right here: the sum starts at 0 and changes only when a fill is met, so any
    // difference means that a fill arrived where none is expected.
    EXPECT_EQ(drawn.fill_area, 0);
  }
}

void ExpectSample(const VRNDocument& part_document, const Sample& sample, bool tessellated) {
  ASSERT_TRUE(part_document.content.exact && part_document.content.annotations);
  const ExactPart& part = *part_document.content.exact;
  const AnnotationSet& set = *part_document.content.annotations;
  ASSERT_EQ(set.annotations.size(), sample.annotations.size());
  std::map<std::string, const Annotation*> by_name;
  // Two annotations of one name would share an entry. As the counts are equal and the stated names
  // differ, some stated name would then be missing and the lookup below would fail.
  for (const Annotation& annotation : set.annotations) by_name[annotation.name] = &annotation;
  for (const Stated& stated : sample.annotations) {
    ASSERT_TRUE(by_name.contains(stated.name)) << stated.name;
    ExpectAnnotation(part, *by_name[stated.name], stated, tessellated);
  }

  ASSERT_EQ(set.views.size(), sample.views.size());
  // Planes, and saved views further down, are compared by position, so their order must survive
  // the trip; annotations are looked up by name and may change places.
  for (size_t i = 0; i < sample.views.size(); ++i) {
    const AnnotationView& view = set.views[i];
    const StatedView& stated = sample.views[i];
    SCOPED_TRACE(stated.name);
    EXPECT_EQ(view.name, stated.name);
    EXPECT_TRUE(SameDirection(view.plane.GetNormal(), stated.normal));
    // The origin may lie anywhere in the plane. For "Top plane" an origin of (5, 3, 10) passes,
    // while one at z = 9 is off by 1 and fails.
    EXPECT_NEAR(Dot(view.plane.GetOrigin() - stated.origin, stated.normal), 0, 1e-9);
    EXPECT_THAT(NamesOf(set, view.annotations), UnorderedElementsAreArray(stated.annotations));
  }

  ASSERT_EQ(set.saved_views.size(), sample.saved_views.size());
  for (size_t i = 0; i < sample.saved_views.size(); ++i) {
    const SavedView& view = set.saved_views[i];
    const StatedSavedView& stated = sample.saved_views[i];
    SCOPED_TRACE(stated.name);
    EXPECT_EQ(view.name, stated.name);
    EXPECT_THAT(NamesOf(set, view.annotations), UnorderedElementsAreArray(stated.annotations));
    EXPECT_FALSE(view.geometry) << "the sample's views show the whole part";
    ASSERT_TRUE(view.camera);
    const Camera& camera = *view.camera;
    EXPECT_EQ(camera.type.projection, Projection::kParallel);
    EXPECT_THAT(camera.placement.target, IsNear(stated.target, 1e-6));
    EXPECT_TRUE(SameDirection(camera.placement.direction, stated.direction));
    EXPECT_TRUE(SameDirection(camera.placement.up, stated.up));
    // The eye looks at the target from behind it.
    const VRNMathVector back = camera.placement.position - camera.placement.target;
    // With an eye 100 above the target and the direction (0, 0, -1), back is (0, 0, 100) and the
    // sum is zero. An eye on the other side would give twice the distance. How far away the eye
    // stands is left open.
    EXPECT_NEAR(Norm(back + stated.direction * Norm(back)), 0, 1e-6);
  }
}

// The part document of a single part, or of the one part that an assembly places.
const VRNDocument& PartOf(const Imported& imported) {
  // A document with annotations of its own is taken to be the part; otherwise the part is the
  // first instance below the root. Callers keep the import alive for as long as they use the
  // reference.
  if (imported.document->content.annotations) return *imported.document;
  return *imported.Instance({0}).GetShapeDocument();
}

size_t CountOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  // The search goes on one character after a match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// The values index the suffixes in NameOf, so a new one needs its entry there, in the same
// position.
enum class Placing { kAlone, kInAssembly, kInAssemblyFilePerPart };

struct Case {
  const Sample* sample;
  std::string schema;
  std::string unit;
  Placing placing;
};

std::string NameOf(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  static constexpr const char* kPlacings[] = {"", "_in_assembly", "_in_assembly_file_per_part"};
  // The first 10 characters, "pmi_block_", are dropped and the next 5 kept, giving names such as
  // "ap242_to_ap214e3_inch_in_assembly". GoogleTest wants these names unique and made of letters,
  // digits and underscores, so each field of the case that varies takes part.
  return c.sample->file.substr(10, 5) + "_to_" + c.schema + '_' + c.unit +
         kPlacings[static_cast<int>(c.placing)];
}

// Each test first calls Convert, which writes the sample into the scratch folder and checks the
// output, and then opens the result. The case decides the schema, the unit and the placing;
// AnnotatedFile tells where the annotations went.
class RoundTrip : public testing::TestWithParam<Case> {
 protected:
  // Converts the sample, alone or placed, with the arguments given besides; the result is the
  // file to open again.
  std::string Convert(std::vector<std::string> arguments = {}) {
    const Case& c = GetParam();
    const std::string sample = ReadWholeFile(Corpus(c.sample->file));
    const std::string source =
        scratch.Write("source/in.stp", c.placing == Placing::kAlone ? sample : AsAssembly(sample));
    const std::string written = scratch / "written.stp";
    // The command and its two paths go to the front, before any arguments that the caller passed.
    arguments.insert(arguments.begin(), {"convert", source, written, "--schema", c.schema, "--unit",
                                         c.unit, "--validate"});
    if (c.placing == Placing::kInAssemblyFilePerPart) {
      arguments.insert(arguments.end(), {"--assembly-mode", "2"});
    }
    const ProgramResult converted = RunPelorin(arguments);
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_THAT(converted.err, Not(HasSubstr("error")));
    for (const std::string& file : scratch.Files()) {
      // With a file per part there are several written files, and each must conform. The source
      // lies in a folder of its own so that it can be told apart and left out.
      if (file.ends_with(".stp") && !file.starts_with("source/")) {
        ExpectConformance(scratch / file, c.schema);
      }
    }
    return written;
  }
  // The written file that holds the annotations.
  std::string AnnotatedFile() const {
    return scratch / (GetParam().placing == Placing::kInAssemblyFilePerPart ? "pmi_block.stp"
                                                                            : "written.stp");
  }

  Scratch scratch;
};

TEST_P(RoundTrip, AnnotationsAndViewsArriveAsTheSampleStatesThem) {
  REQUIRE_TEST_DATA();
  const Case& c = GetParam();
  const std::string conversion_report = scratch / "conversion.txt";
  const std::string written = Convert({"--report", conversion_report});
  // A block for each annotation read, and for each written.
  EXPECT_EQ(CountOf(ReadWholeFile(conversion_report), "    <QAN>\n"),
            2 * c.sample->annotations.size());

  const std::string report = scratch / "report.txt";
  const ProgramResult opened =
      RunPelorin({"open", written, "--validate", "--json", "--report", report});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  const nlohmann::json totals = nlohmann::json::parse(opened.out);
  EXPECT_EQ(totals["validation"], "passed");
  EXPECT_EQ(totals["totals"]["annotations"], c.sample->annotations.size());
  EXPECT_EQ(totals["totals"]["saved_views"], c.sample->saved_views.size());
  const std::string report_text = ReadWholeFile(report);
  EXPECT_EQ(CountOf(report_text, "    <QAN>\n"), c.sample->annotations.size());
  // The written file states its counts and each annotation's measures, and they are compared.
  const std::string annotations = std::to_string(c.sample->annotations.size());
  const std::string views = std::to_string(c.sample->saved_views.size());
  EXPECT_THAT(report_text,
              HasSubstr("Annotations: " + annotations + " found, " + annotations + " stated"));
  EXPECT_THAT(report_text, HasSubstr("Saved views: " + views + " found, " + views + " stated"));
  for (const Stated& stated : c.sample->annotations) {
    EXPECT_THAT(report_text, HasSubstr("<ID>" + stated.name + "</ID>"));
    EXPECT_THAT(report_text, HasSubstr("PMI check of " + stated.name + " ("));
  }
  EXPECT_THAT(report_text, Not(HasSubstr("FAILED")));

  // Decides where ExpectAnnotation looks for a fill: as an area in both editions of AP242, as
  // three more segments among the curves in ap214e3.
  const bool tessellated = c.schema != "ap214e3";
  {
    const Imported imported(written);
    ExpectSample(PartOf(imported), *c.sample, tessellated);
  }
  // A native document keeps all of it.
  const std::string native =
      scratch / (c.placing == Placing::kAlone ? "block.VRNPart" : "rig.VRNProduct");
  const ProgramResult saved = RunPelorin({"convert", written, native});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  // The native file is checked against the stated values as well, not against the import above, so
  // a loss in either step shows by itself.
  const Imported loaded(native);
  ExpectSample(PartOf(loaded), *c.sample, tessellated);
}

TEST_P(RoundTrip, AFalsifiedLengthInAWrittenFileFailsItsCheck) {
  REQUIRE_TEST_DATA();
  const std::string written = Convert();
  std::string text = ReadWholeFile(AnnotatedFile());
  // The first group keeps the text before the number and the second holds the number alone, so
  // that only the digits are replaced. The first curve length found is enough to make the file's
  // check fail.
  const std::regex length(R"((curve length',LENGTH_MEASURE\()([-0-9.E+]+))");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(text, match, length));
  // The match refers to positions inside the text, so the number is read before the text changes.
  // A stated 104 becomes 114.4, and std::to_string writes it with a decimal point, as a STEP real
  // needs.
  const double falsified = std::stod(match[2]) * 1.1;
  text.replace(match.position(2), match.length(2), std::to_string(falsified));
  // Write takes a name relative to the scratch folder, so the folder's path and the separator
  // after it are cut off the full path.
  scratch.Write(AnnotatedFile().substr(scratch.Path().size() + 1), text);
  // The file opened is always the top one: with a file per part, the falsified number is in the
  // part's file and has to be reached through the assembly.
  const ProgramResult opened = RunPelorin({"open", written, "--validate"});
  EXPECT_EQ(opened.exit_code, 3);
  EXPECT_THAT(opened.err, HasSubstr("does not match the validation properties (PMI)"));
}

// The import measures an annotation without the leaders that have sets of their own; so must the
// values that the export states, or a file of ours fails its own checks. Leaders written as curves
// join the annotation's set and are measured with it.
TEST(PmiRoundTrip, AWrittenLeaderKeepsTheFilesOwnChecksPassing) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::string source =
      scratch.Write("leader.stp", WithLeader(ReadWholeFile(Corpus("pmi_block_ap242.stp"))));
  for (const char* schema : {"ap242", "ap242e2", "ap214e3"}) {
    for (const char* unit : {"mm", "inch"}) {
      SCOPED_TRACE(Concat(schema, ' ', unit));
      const std::string written = scratch / Concat(schema, '_', unit, ".stp");
      const ProgramResult converted = RunPelorin(
          {"convert", source, written, "--schema", schema, "--unit", unit, "--validate"});
      ASSERT_EQ(converted.exit_code, 0) << converted.err;
      ExpectConformance(written, schema);
      const ProgramResult opened = RunPelorin({"open", written, "--validate", "--json"});
      EXPECT_EQ(opened.exit_code, 0) << opened.err;
      EXPECT_EQ(nlohmann::json::parse(opened.out)["validation"], "passed");

      const Imported imported(written);
      const AnnotationSet& set = *imported.document->content.annotations;
      const auto note = std::ranges::find(set.annotations, "Note 1", &Annotation::name);
      ASSERT_NE(note, set.annotations.end());
      // The schema is a plain character pointer here. The suffix makes the other side a
      // std::string, so the texts are compared and not the addresses.
      const bool tessellated = schema != "ap214e3"s;
      ASSERT_EQ(note->leaders.size(), tessellated ? 1 : 0);
      // As curves the leader has no drawing of its own: it is the last item of the annotation's
      // drawing, after the curves of the note itself.
      const AnnotationDrawing& drawing = tessellated ? note->leaders[0] : note->drawing;
      const auto& line = std::get<AnnotationPolyline>(drawing.items.back().shape);
      ASSERT_EQ(line.points.size(), 3);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_THAT(drawing.plane.EvalPoint(line.points[i]), IsNear(LeaderPoints()[i], 1e-6));
      }
    }
  }
}

// Many files give the shapes of all products one context: the annotations are still the part's
// alone, and the assembly gets no copy of them.
TEST(PmiRoundTrip, AnAssemblyThatSharesThePartsContextGetsNoCopyOfItsAnnotations) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::string path =
      scratch.Write("shared.stp", AsAssembly(ReadWholeFile(Corpus("pmi_block_ap242.stp")), true));
  const ProgramResult opened = RunPelorin({"open", path, "--validate", "--json"});
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  const nlohmann::json result = nlohmann::json::parse(opened.out);
  // The two products are the assembly "rig" and the part. The totals below stay at the sample's
  // own 4 and 2, which a copy held by the assembly would upset.
  EXPECT_EQ(result["products"].size(), 2);
  EXPECT_EQ(result["totals"]["annotations"], 4);
  EXPECT_EQ(result["totals"]["saved_views"], 2);
  EXPECT_EQ(result["validation"], "passed");
  const Imported imported(path);
  ExpectSample(PartOf(imported), Ap242Sample(), true);
}

TEST(PmiRoundTrip, ASchemaWithoutAnnotationsSaysWhatIsLeftOut) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  for (const auto& [schema, long_form] : std::vector<std::pair<std::string, std::string>>{
           {"ap214", "ap214e1"}, {"ap203", "ap203e1"}}) {
    SCOPED_TRACE(schema);
    const std::string written = scratch / (schema + ".stp");
    const ProgramResult converted =
        RunPelorin({"convert", Corpus("pmi_block_ap242.stp"), written, "--schema", schema});
    // Annotations that the schema has no place for are reported as a message and leave the exit
    // code at 0; the solid still arrives, as the totals below show.
    EXPECT_EQ(converted.exit_code, 0);
    EXPECT_THAT(converted.err,
                HasSubstr("The annotations and saved views of pmi_block are left out"));
    EXPECT_EQ(Part21Findings(written, long_form), "");
    const ProgramResult opened = RunPelorin({"open", written, "--json"});
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    const nlohmann::json totals = nlohmann::json::parse(opened.out)["totals"];
    EXPECT_EQ(totals["solids"], 1);
    EXPECT_EQ(totals["annotations"], 0);
    EXPECT_EQ(totals["saved_views"], 0);
  }
}

// Two samples, three schemas, two units and three placings make 36 cases, and each runs through
// both tests of the fixture.
std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Sample* sample : {&Ap242Sample(), &Ap214Sample()}) {
    for (const char* schema : {"ap242", "ap242e2", "ap214e3"}) {
      for (const char* unit : {"mm", "inch"}) {
        for (const Placing placing :
             {Placing::kAlone, Placing::kInAssembly, Placing::kInAssemblyFilePerPart}) {
          cases.push_back({sample, schema, unit, placing});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(HandWritten, RoundTrip, testing::ValuesIn(AllCases()), NameOf);

// What the samples lack: a hidden annotation, and a saved view that shows one face and clips.
TEST(PmiRoundTrip, HiddenAnnotationsAndTheGeometryAndClippingOfAViewArrive) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const Imported imported(Corpus("pmi_block_ap242.stp"));
  // A copy is changed and later put back as a new set. The changes below address annotations by
  // position, so they rely on the import keeping the order of the sample.
  AnnotationSet set = *imported.document->content.annotations;
  const ExactPart& part = *imported.document->content.exact;
  int top_face = 0;
  for (const int link : set.annotations[1].links) top_face = link;  // "Note 1" is on the top face
  // Confirms that position 1 was the note on the top face; otherwise the view would be given
  // another face and the checks after the trip would mislead.
  ASSERT_TRUE(NormalOfFace(part, top_face) && SameDirection(*NormalOfFace(part, top_face), kTop));
  set.annotations[3].visible = false;  // "Datum A"
  const VRNMathPlane clipping(
      VRNMathTransformation::Frame({0, 0, 7}, VRNMathVector{0, 0, 1}, VRNMathVector{1, 0, 0}));
  set.saved_views[0].geometry = GeometryLinks{top_face};
  set.saved_views[0].clipping_plane = clipping;
  imported.document->content.annotations = std::make_shared<AnnotationSet>(set);
  const std::string native = scratch / "block.VRNPart";
  VRNDocumentServices::SaveAs(*imported.document, native);

  for (const std::string schema : {"ap242", "ap242e2", "ap214e3"}) {
    SCOPED_TRACE(schema);
    // Only the default view of AP242 edition 2 says what is hidden, and clipping planes need AP242.
    const bool says_hidden = schema == "ap242e2";
    const bool clips = schema != "ap214e3";
    const std::string written = scratch / (schema + ".stp");
    const ProgramResult converted = RunPelorin(
        {"convert", native, written, "--schema", schema, "--unit", "inch", "--validate"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    if (says_hidden) {
      EXPECT_THAT(converted.err, Not(HasSubstr("hidden")));
    } else {
      EXPECT_THAT(converted.err,
                  HasSubstr("The hidden annotations of pmi_block (1) are written as shown ones"));
    }
    ExpectConformance(written, schema);
    const ProgramResult opened = RunPelorin({"open", written, "--validate"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;

    const Imported back(written);
    const AnnotationSet& arrived = *back.document->content.annotations;
    ASSERT_EQ(arrived.annotations.size(), 4);
    for (const Annotation& annotation : arrived.annotations) {
      // "Datum A" is expected to be hidden only where the schema can say so; in the other schemas
      // it comes back shown, like the rest.
      EXPECT_EQ(annotation.visible, annotation.name != "Datum A" || !says_hidden)
          << annotation.name;
    }
    ASSERT_EQ(arrived.saved_views.size(), 2);
    const SavedView& top = arrived.saved_views[0];
    ASSERT_TRUE(top.geometry);
    ASSERT_EQ(top.geometry->size(), 1);
    // A link's number need not be the same after a new import, so the face is recognised by its
    // normal.
    const auto normal = NormalOfFace(*back.document->content.exact, top.geometry->front());
    EXPECT_TRUE(normal && SameDirection(*normal, kTop));
    ASSERT_EQ(top.clipping_plane.has_value(), clips);
    if (clips) {
      EXPECT_TRUE(SameDirection(top.clipping_plane->GetNormal(), {0, 0, 1}));
      // The height was written in inches, about 0.2756, and must come back as 7 in the part's own
      // unit.
      EXPECT_NEAR(top.clipping_plane->GetOrigin().z, 7, 1e-9);
    }
    // The second view was left unchanged, so a face or plane found here would have leaked over
    // from the first.
    EXPECT_FALSE(arrived.saved_views[1].geometry);
    EXPECT_FALSE(arrived.saved_views[1].clipping_plane);
  }
}

}  // namespace
}  // namespace pelorin

/*
 * Keeps the text of STEP instances in one list, where an instance's place gives its label. The
 * building methods format an instance around the labels of earlier ones, add it and return its
 * label, so what is referred to comes first. The constructor adds the contexts and the millimetre
 * that the products share. A test then makes products, adds items to their representations and
 * joins them by Place or Map, which may change text already in the list. Text() writes out the
 * list as it stands at that moment. Strings go in as given, so an apostrophe in a name must come
 * doubled.
 */
#include "support/step_builder.h"

#include <array>
#include <stdexcept>

#include "support/exchange_text.h"

namespace pelorin {
namespace {

// A real number in a STEP file needs its decimal point, which a plain 10 would lack.
std::string Real(double value) { return FormatFixed(value, 9); }

std::string Triple(const VRNMathVector& v) {
  return Concat('(', Real(v.x), ',', Real(v.y), ',', Real(v.z), ')');
}

}  // namespace

StepBuilder::StepBuilder(StepEdition edition) : edition_(edition) {
  const std::string application = Add("APPLICATION_CONTEXT('design')");
  product_context_ = Add("PRODUCT_CONTEXT(''," + application + ",'mechanical')");
  definition_context_ = Add("PRODUCT_DEFINITION_CONTEXT('part definition'," + application + ",'')");
  millimetre_ = Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
  // Context() reads millimetre_, so that unit has to be there first.
  property_context_ = Context();
}

std::string StepBuilder::Add(std::string instance) {
  instances_.push_back(std::move(instance));
  // The size after the push is the new number, so the first label is "#1". Nothing is taken out of
  // the list again, which keeps labels valid.
  return Concat('#', instances_.size());
}

std::string& StepBuilder::TextOf(const std::string& label) {
  // "#12" is at index 11. A number beyond the list throws std::out_of_range. The reference leads
  // into the vector, so it must not be held across an Add.
  return instances_.at(std::stoul(label.substr(1)) - 1);
}

void StepBuilder::Edit(const std::string& label, const std::string& from, const std::string& to) {
  std::string& text = TextOf(label);
  const size_t at = text.find(from);
  // Throwing here makes a test fail when the text it means to change has taken another form,
  // instead of running on an unchanged file.
  if (at == std::string::npos) throw std::invalid_argument(text + " lacks " + from);
  text.replace(at, from.size(), to);
}

// The slot stays, empty, so that later instances keep their numbers. References to the removed
// label stay in the other texts, which lets a test write a file with a dangling reference.
void StepBuilder::Remove(const std::string& label) { TextOf(label).clear(); }

std::string StepBuilder::Text() const {
  std::string data;
  for (size_t i = 0; i < instances_.size(); ++i) {
    // A removed instance leaves a gap in the numbers.
    if (!instances_[i].empty()) data += Concat('#', i + 1, '=', instances_[i], ";\n");
  }
  return FileText(data, edition_);
}

std::string StepBuilder::Point(const VRNMathPoint& point, const std::string& name) {
  return Add(Concat("CARTESIAN_POINT('", name, "',", Triple(point), ')'));
}

std::string StepBuilder::Frame(const VRNMathPoint& origin, std::optional<VRNMathVector> axis,
                               std::optional<VRNMathVector> reference) {
  std::string text = "AXIS2_PLACEMENT_3D(''," + Point(origin);
  // The order matters: the axis is the second attribute after the name, the reference direction
  // the third. Frame() alone ends in ",$,$)".
  for (const auto& direction : {axis, reference}) {
    text += ',' + (direction ? Add("DIRECTION(''," + Triple(*direction) + ')') : "$");
  }
  return Add(text + ')');
}

std::string StepBuilder::Cube(double side) {
  // The bits of a corner's number are its coordinates. Each loop turns about the outward normal.
  constexpr std::array<std::array<int, 4>, 6> kFaces{
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  const auto corner = [&](int i) {
    // Corner 6 is 110 in binary, so it lies at (0, side, side).
    return VRNMathPoint{side * (i & 1), side * (i >> 1 & 1), side * (i >> 2)};
  };
  std::array<std::string, 8> points;
  for (int i = 0; i < 8; ++i) points[i] = Point(corner(i));
  std::string faces;
  for (const auto& [a, b, c, d] : kFaces) {
    const std::string loop = Add(
        Concat("POLY_LOOP('',(", points[a], ',', points[b], ',', points[c], ',', points[d], "))"));
    const std::string bound = Add("FACE_OUTER_BOUND(''," + loop + ",.T.)");
    // The two edges that leave corner a give the plane's frame: their cross product is the outward
    // normal, and the first is the reference direction. On the first face of a cube of 10,
    // (0,10,0) x (10,0,0) is (0,0,-100). A DIRECTION holds ratios, so it need not have unit
    // length.
    const VRNMathVector along = corner(b) - corner(a);
    const std::string frame = Frame(corner(a), Cross(along, corner(d) - corner(a)), along);
    const std::string plane = Add("PLANE(''," + frame + ')');
    faces += ',' + Add(Concat("FACE_SURFACE('',(", bound, "),", plane, ",.T.)"));
  }
  // substr(1) drops the comma before the first face.
  return Add("FACETED_BREP(''," + Add("CLOSED_SHELL('',(" + faces.substr(1) + "))") + ')');
}

std::string StepBuilder::Context(Unit unit) {
  std::string length = millimetre_;
  if (unit == Unit::kInch) {
    // The inch is defined as 25.4 of the shared millimetre. The first of the seven exponents is
    // that of length.
    const std::string inch = Add("LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4)," + length + ')');
    const std::string exponents = Add("DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.)");
    length = Add(Concat("(CONVERSION_BASED_UNIT('INCH',", inch, ")LENGTH_UNIT()NAMED_UNIT(",
                        exponents, "))"));
  }
  const std::string angle = Add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
  return Add(Concat("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((", length,
                    ',', angle, "))REPRESENTATION_CONTEXT('',''))"));
}

// Builds the chain from product through formation and definition to the shape, and beside it a
// representation with its own context and origin. The SHAPE_DEFINITION_REPRESENTATION at the end
// joins the two; its label is not returned.
BuiltProduct StepBuilder::Product(const std::string& id, Unit unit) {
  BuiltProduct p;
  p.product = Add(Concat("PRODUCT('", id, "','name','description',(", product_context_, "))"));
  p.formation = Add("PRODUCT_DEFINITION_FORMATION('version',''," + p.product + ')');
  p.definition =
      Add(Concat("PRODUCT_DEFINITION('design','',", p.formation, ',', definition_context_, ')'));
  p.shape = Add("PRODUCT_DEFINITION_SHAPE('',''," + p.definition + ')');
  p.context = Context(unit);
  p.origin = Frame();
  p.representation =
      Add(Concat("SHAPE_REPRESENTATION('", id, "',(", p.origin, "),", p.context, ')'));
  Add(Concat("SHAPE_DEFINITION_REPRESENTATION(", p.shape, ',', p.representation, ')'));
  return p;
}

BuiltProduct StepBuilder::Part(const std::string& id, double side, Unit unit) {
  BuiltProduct part = Product(id, unit);
  // The side counts in the product's unit: a side of 2 in inches makes a cube of 50.8 mm.
  AddItem(part, Cube(side));
  // The type name opens the text, so the first match is there and not in the id.
  Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
  return part;
}

// The file is named twice, by the document and by the identification assigned to it. A property of
// the document then leads to the product's representation, which itself holds no more than the
// origin.
BuiltProduct StepBuilder::External(const std::string& id, const std::string& file) {
  BuiltProduct product = Product(id);
  const std::string type = Add("DOCUMENT_TYPE('')");
  const std::string document = Add(Concat("DOCUMENT_FILE('", file, "','',$,", type, ",'',$)"));
  const std::string role = Add("IDENTIFICATION_ROLE('external document id and location',$)");
  const std::string source = Add("EXTERNAL_SOURCE(IDENTIFIER(''))");
  Add(Concat("APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('", file, "',", role, ',', source, ",(",
             document, "))"));
  const std::string property = Add("PROPERTY_DEFINITION('external definition',$," + document + ')');
  Add(Concat("PROPERTY_DEFINITION_REPRESENTATION(", property, ',', product.representation, ')'));
  return product;
}

BuiltProduct StepBuilder::Associated(const std::string& id, const std::string& file) {
  BuiltProduct product = Product(id);
  const std::string type = Add("DOCUMENT_TYPE('')");
  const std::string document = Add(Concat("DOCUMENT('','", file, "','',", type, ')'));
  // The first closing bracket is the one that ends the instance, as the texts inside hold none. In
  // a new builder, PRODUCT_DEFINITION('design','',#8,#3) becomes
  // PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS('design','',#8,#3,(#18)).
  Edit(product.definition, ")", ",(" + document + "))");
  Edit(product.definition, "(", "_WITH_ASSOCIATED_DOCUMENTS(");
  return product;
}

void StepBuilder::AddItem(const BuiltProduct& product, const std::string& item) {
  std::string& text = TextOf(product.representation);
  // The last "),” ends the list of items, even if the id holds the same characters: (#14),#12)
  // becomes (#14,#20),#12). The product holds labels alone, so it can be const while its text
  // changes.
  text.insert(text.rfind("),"), ',' + item);
}

std::string StepBuilder::Relate(const BuiltProduct& product, const std::string& item) {
  std::string related =
      Add(Concat("FACETED_BREP_SHAPE_REPRESENTATION('',(", item, "),", product.context, ')'));
  // The relationship has no transformation, and both representations use the same context, so the
  // item stays where it is.
  Add(Concat("SHAPE_REPRESENTATION_RELATIONSHIP('','',", product.representation, ',', related,
             ')'));
  return related;
}

// A frame that a placement uses must be among the items of its product's representation. The
// origin is there from the start; another frame is added here.
std::string StepBuilder::FrameIn(const BuiltProduct& product, const std::string& frame) {
  if (frame.empty()) return product.origin;
  AddItem(product, frame);
  return frame;
}

// Writes the occurrence in two halves, the usage between the definitions and the relationship
// between the representations, which the last instance joins. With the child's frame at its origin
// and the parent's at (100,0,0), the child appears at x = 100.
BuiltOccurrence StepBuilder::Place(const BuiltProduct& parent, const BuiltProduct& child,
                                   const Placing& placing) {
  const auto in_order = [](const std::string& a, const std::string& b, bool swap) {
    return swap ? b + ',' + a : a + ',' + b;
  };
  // By default the child comes first in both pairs. The two swaps are independent, so a test can
  // write the items in an order that disagrees with that of the representations.
  const std::string items = in_order(FrameIn(child, placing.in_child),
                                     FrameIn(parent, placing.in_parent), placing.swap_items);
  const std::string representations =
      in_order(child.representation, parent.representation, placing.swap_representations);
  BuiltOccurrence o;
  o.usage = Add(Concat("NEXT_ASSEMBLY_USAGE_OCCURRENCE('", placing.name, "','usage','about',",
                       parent.definition, ',', child.definition, ",$)"));
  o.shape = Add("PRODUCT_DEFINITION_SHAPE('',''," + o.usage + ')');
  o.transformation = Add("ITEM_DEFINED_TRANSFORMATION('',''," + items + ')');
  // A complex instance lists its partial types in alphabetical order.
  o.relationship = Add(Concat("(REPRESENTATION_RELATIONSHIP('','',", representations,
                              ")REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(", o.transformation,
                              ")SHAPE_REPRESENTATION_RELATIONSHIP())"));
  o.placement =
      Add(Concat("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(", o.relationship, ',', o.shape, ')'));
  return o;
}

std::string StepBuilder::Map(const BuiltProduct& parent, const BuiltProduct& child,
                             const Placing& placing) {
  // The child's frame is the origin of the map and the parent's frame its target, so the child is
  // shown with the one laid on the other. There is no usage between the definitions here: the
  // mapped item in the parent's representation is the whole link.
  const std::string source = Add(Concat("REPRESENTATION_MAP(", FrameIn(child, placing.in_child),
                                        ',', child.representation, ')'));
  const std::string target = FrameIn(parent, placing.in_parent);
  std::string item = Add(Concat("MAPPED_ITEM('", placing.name, "',", source, ',', target, ')'));
  AddItem(parent, item);
  return item;
}

void StepBuilder::State(const std::string& owner, const std::string& property,
                        const std::string& item) {
  const std::string definition =
      Add(Concat("PROPERTY_DEFINITION('", property, "','',", owner, ')'));
  // These representations share one context, made by the constructor in millimetres, whatever unit
  // the owner has.
  const std::string values = Add(Concat("REPRESENTATION('',(", item, "),", property_context_, ')'));
  Add(Concat("PROPERTY_DEFINITION_REPRESENTATION(", definition, ',', values, ')'));
}

std::string StepBuilder::Measure(const std::string& kind, double value) {
  // A kind other than VOLUME and LENGTH counts as an area, in square millimetres. The kind is
  // given in capitals, since it becomes part of the type name: VOLUME gives 'volume measure' and
  // VOLUME_MEASURE.
  const char* power = kind == "VOLUME" ? "3." : "2.";
  const std::string element = Add(Concat("DERIVED_UNIT_ELEMENT(", millimetre_, ',', power, ')'));
  const std::string unit = kind == "LENGTH" ? millimetre_ : Add("DERIVED_UNIT((" + element + "))");
  return Add(Concat("MEASURE_REPRESENTATION_ITEM('", ToLower(kind), " measure',", kind, "_MEASURE(",
                    Real(value), "),", unit, ')'));
}

}  // namespace pelorin

// What the host answers from each of the module's dictionaries: the names that the rest of the
// module asks for, and the values of enumeration items, which are their positions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/sdai/dictionary.h"
#include "host/sdai/entity.h"
#include "host/sdai/model.h"

namespace pelorin {
namespace {

// The tables below refer to the dictionaries by these short names; the strings are what a model is
// opened with, so they must match the registered schema names letter for letter.
constexpr std::string_view kAp203e2 =
    "AP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF";
constexpr std::string_view kAp242e1 = "AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF";
constexpr std::string_view kAp242e2 = "AP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF";
constexpr std::string_view kAp214 = "AUTOMOTIVE_DESIGN";
constexpr std::string_view kAp203Extended = "CCD_CLA_GVP_AST_ASD";
constexpr std::string_view kAp203e1 = "CONFIG_CONTROL_DESIGN";

// One question to a dictionary, and whether it declares that entity.
struct Lookup {
  std::string_view schema;
  std::string_view entity;
  bool declared;
};

// The same entity is asked of several dictionaries because an answer holds for one schema alone:
// TESSELLATED_FACE is declared in both AP242 editions, but in none of the AP203 dictionaries asked
// here.
TEST(DictionaryAnswers, AnEntityThatTheDictionaryLacksHasNoDefinition) {
  const Lookup cases[] = {
      {kAp203e2, "PRODUCT_CATEGORY_RELATIONSHIP", false},
      {kAp203e2, "COMPOSITE_ASSEMBLY_DEFINITION", true},
      {kAp203e2, "TESSELLATED_FACE", false},
      {kAp203e1, "STYLED_ITEM", false},
      {kAp203e1, "TESSELLATED_FACE", false},
      {kAp203e1, "PRODUCT_CATEGORY_RELATIONSHIP", true},
      {kAp203e1, "CC_DESIGN_APPROVAL", true},
      {kAp203Extended, "STYLED_ITEM", true},
      {kAp203Extended, "COLOUR_RGB", true},
      {kAp203Extended, "DRAUGHTING_MODEL", true},
      {kAp203Extended, "MEASURE_REPRESENTATION_ITEM", true},
      {kAp203Extended, "TESSELLATED_FACE", false},
      {kAp214, "CC_DESIGN_APPROVAL", false},
      {kAp214, "INTEGER_REPRESENTATION_ITEM", false},
      {kAp214, "ANNOTATION_PLANE", true},
      {kAp242e1, "COMPOSITE_ASSEMBLY_DEFINITION", false},
      {kAp242e1, "TESSELLATED_FACE", true},
      {kAp242e2, "COMPOSITE_ASSEMBLY_DEFINITION", false},
      {kAp242e2, "TESSELLATED_FACE", true},
  };
  // Each row opens a model of its own, so that no answer can come from the schema of the row
  // before.
  for (const auto& [schema, entity, declared] : cases) {
    SdaiModel model("answers", schema);
    // A missing entity is answered with a null pointer, so callers must test the definition before
    // they use it. Comparing the test with the flag lets one table hold both outcomes.
    EXPECT_EQ(model.GetEntityDefinition(entity) != nullptr, declared) << schema << ": " << entity;
  }
}

// An entity's attribute under one exact name. The entity itself must exist even where found is
// false, since the test stops at a missing definition.
struct Attribute {
  std::string_view schema;
  std::string_view entity;
  std::string_view attribute;
  bool found;
};

// A shortened name replaces the long one and is no alias for it: in kAp203e1 PRODUCT answers to
// PROD_CTX but not to FRAME_OF_REFERENCE. Nor does a name carry over between entities or editions:
// there CERTIFICATION has CERTIF_KIND while DOCUMENT has KIND, and in kAp203e2 CERTIFICATION has
// KIND.
TEST(DictionaryAnswers, AttributesGoByTheNamesThatTheDictionaryStores) {
  const Attribute cases[] = {
      {kAp203e1, "PRODUCT", "PROD_CTX", true},
      {kAp203e1, "PRODUCT", "FRAME_OF_REFERENCE", false},
      {kAp242e2, "PRODUCT_DEFINITION", "PROD_DEF_CTX", true},
      {kAp203e1, "CERTIFICATION", "CERTIF_KIND", true},
      {kAp203e1, "CERTIFICATION", "KIND", false},
      {kAp203e1, "DOCUMENT", "KIND", true},
      {kAp203e1, "CHANGE", "WORK_ITEMS", true},
      {kAp203e1, "CHANGE_REQUEST", "CHG_REQ_ITEMS", true},
      {kAp203e1, "START_REQUEST", "ITEMS", true},
      {kAp203e2, "CERTIFICATION", "KIND", true},
      {kAp242e1, "CHARACTERIZED_OBJECT", "NAME_CO", true},
      {kAp242e1, "DIMENSIONAL_SIZE", "NAME1", true},
      {kAp242e1, "DIMENSIONAL_SIZE", "NAME", false},
      // The parts of a complex type bring their attributes.
      {kAp214, "LENGTH_UNIT+NAMED_UNIT+SI_UNIT", "PREFIX", true},
      {kAp203e1, "NAMED_UNIT+SI_UNIT+SOLID_ANGLE_UNIT", "NAME", true},
      {kAp242e1,
       "GEOMETRIC_REPRESENTATION_ITEM+REPOSITIONED_TESSELLATED_ITEM+REPRESENTATION_ITEM+"
       "TESSELLATED_GEOMETRIC_SET+TESSELLATED_ITEM",
       "CHILDREN", true},
  };
  for (const auto& [schema, entity, attribute, found] : cases) {
    SdaiModel model("answers", schema);
    const SdaiEntity* definition = model.GetEntityDefinition(entity);
    // The definition is dereferenced next, so a null one has to end the test here. The rows after
    // it are then not checked.
    ASSERT_TRUE(definition) << schema << ": " << entity;
    EXPECT_EQ(definition->AttrDefinition(attribute) != nullptr, found)
        << schema << ": " << entity << '.' << attribute;
  }
}

// The expected declaration of one attribute: what kind of value it takes, and whether a file may
// leave it unset.
struct Declared {
  std::string_view schema;
  std::string_view entity;
  std::string_view attribute;
  SdaiType::Kind kind;  // of the type behind any defined types
  bool optional;
};

TEST(DictionaryAnswers, OneAttributeMayHaveAnotherTypeOrOptionalityInAnotherDictionary) {
  using Kind = SdaiType::Kind;
  // The pairs to watch are those that differ only in the last column. CURVE_WIDTH of CURVE_STYLE
  // is optional in kAp242e1 and required in kAp203e2, and VERSION of VERSIONED_ACTION_REQUEST
  // likewise, so code that writes both schemas can't leave such a value out on the strength of one
  // of them.
  const Declared cases[] = {
      {kAp242e1, "INTEGER_REPRESENTATION_ITEM", "THE_VALUE", Kind::kInteger, false},
      {kAp242e2, "INTEGER_REPRESENTATION_ITEM", "THE_VALUE", Kind::kInteger, false},
      {kAp203e2, "INTEGER_REPRESENTATION_ITEM", "THE_VALUE", Kind::kInteger, false},
      {kAp242e1, "CURVE_STYLE", "CURVE_WIDTH", Kind::kSelect, true},
      {kAp203e2, "CURVE_STYLE", "CURVE_WIDTH", Kind::kSelect, false},
      {kAp242e1, "STYLED_ITEM", "STYLES", Kind::kAggregate, false},
      {kAp242e1, "VERSIONED_ACTION_REQUEST", "VERSION", Kind::kString, true},
      {kAp203e2, "VERSIONED_ACTION_REQUEST", "VERSION", Kind::kString, false},
      {kAp242e1, "DATED_EFFECTIVITY", "EFFECTIVITY_START_DATE", Kind::kSelect, true},
  };
  for (const auto& [schema, entity, attribute, kind, optional] : cases) {
    SdaiModel model("answers", schema);
    const SdaiEntity* definition = model.GetEntityDefinition(entity);
    ASSERT_TRUE(definition) << schema << ": " << entity;
    const SdaiAttr* declared = definition->AttrDefinition(attribute);
    ASSERT_TRUE(declared) << schema << ": " << entity << '.' << attribute;
    // The declared type may be a defined type that merely names another one, so the kind is read
    // from the type at the end of that chain.
    EXPECT_EQ(declared->type->Underlying().kind, kind) << schema << ": " << entity;
    EXPECT_EQ(declared->optional, optional) << schema << ": " << entity << '.' << attribute;
  }
}

// An enumeration item and the integer that stands for it in one dictionary.
struct Item {
  std::string_view schema;
  std::string_view type;
  std::string_view item;
  int value;  // -1 for none
};

// Gives the zero-based position of the item among the items of the type. The two failures stay
// apart: -2 when the schema has no such type, -1 when the type exists without the item. A row that
// expects -1 therefore can't pass because of a misspelt type.
int ValueOf(const SdaiSchema& schema, std::string_view type, std::string_view item) {
  const SdaiType* defined = schema.Type(type);
  if (!defined) return -2;
  const std::vector<std::string_view>& items = defined->Underlying().items;
  const auto found = std::ranges::find(items, item);
  // With the items BEHIND, EXACT, AHEAD the search for AHEAD stops two places after the beginning,
  // which gives 2.
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

TEST(DictionaryAnswers, AnEnumerationValueIsItsItemsPlaceInThisDictionary) {
  // The numbers can't be carried from one dictionary to another: MILLI is 11 in kAp203e1 and 10 in
  // kAp203e2, KILO 14 and 5. The two AP242 editions even list AHEAD_OR_BEHIND in opposite order,
  // so BEHIND is 2 in the first and 0 in the second.
  const Item cases[] = {
      {kAp203e1, "AHEAD_OR_BEHIND", "AHEAD", 0},
      {kAp203e1, "AHEAD_OR_BEHIND", "EXACT", -1},
      {kAp203e1, "SI_PREFIX", "MILLI", 11},
      {kAp203e1, "SI_PREFIX", "KILO", 14},
      {kAp203e1, "SI_UNIT_NAME", "METRE", 25},
      {kAp203e1, "SOURCE", "MADE", 2},
      {kAp203e1, "TRANSITION_CODE", "CONTINUOUS", 3},
      {kAp203e1, "PREFERRED_SURFACE_CURVE_REPRESENTATION", "CURVE_3D", 2},
      {kAp203e2, "B_SPLINE_CURVE_FORM", "POLYLINE_FORM", 1},
      {kAp203e2, "B_SPLINE_CURVE_FORM", "ELLIPTIC_ARC", 0},
      {kAp203e2, "TRIMMING_PREFERENCE", "CARTESIAN", 2},
      {kAp203e2, "SI_PREFIX", "MILLI", 10},
      {kAp203e2, "SI_PREFIX", "KILO", 5},
      {kAp214, "B_SPLINE_SURFACE_FORM", "PLANE_SURF", 1},
      {kAp242e1, "AHEAD_OR_BEHIND", "BEHIND", 2},
      {kAp242e2, "AHEAD_OR_BEHIND", "BEHIND", 0},
      {kAp242e2, "AHEAD_OR_BEHIND", "AHEAD", 2},
  };
  for (const auto& [schema, type, item, value] : cases) {
    const SdaiModel model("answers", schema);
    EXPECT_EQ(ValueOf(*model.Underlying_schema(), type, item), value)
        << schema << ": " << type << '.' << item;
  }
}

}  // namespace
}  // namespace pelorin

/*
 * Checks the compiler that turns EXPRESS schemas and a recipe into numbered dictionary records.
 * Most tests pass small declarations through Compile(), which writes a schema and a recipe to a
 * scratch folder and returns the records. One test feeds such records to the host's own
 * dictionary, and the last compiles the real schemas and compares the result with the committed
 * tables. In the expected texts, #n is the n-th declaration, counted from 1, so one more or one
 * fewer record shifts the numbers after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dictionary_compiler/recipe.h"
#include "dictionary_compiler/record_walk.h"
#include "dictionary_compiler/table_source.h"
#include "host/base/files.h"
#include "host/sdai/dictionary_repository.h"
#include "host/sdai/entity.h"
#include "host/sdai/model.h"
#include "support/test_files.h"

namespace pelorin::express {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::ThrowsMessage;

// The declarations start in line 2 of "test.exp", the adjustments in line 2 of "test.dictionary".
Records Compile(std::string_view declarations, std::string_view adjustments = "") {
  const Scratch folder;
  folder.Write("test.exp", Concat("SCHEMA test;\n", declarations, "\nEND_SCHEMA;"));
  folder.Write("test.dictionary", Concat("DICTIONARY test; FROM 'test.exp' TAKE ALL;\n",
                                         adjustments, "\nSORT DECLARATIONS WITH UNDERSCORE LAST;"));
  // One folder serves both as the place of the schemas and as that of the recipes; the test of the
  // committed tables passes two different ones.
  Sources sources(folder.Path(), folder.Path());
  return WriteRecords(FollowRecipe(sources, "test.dictionary"));
}

TEST(DictionaryCompiler, WalksDepthFirstAndRecordsOnlyWhatTheRuntimeNeeds) {
  const Records records = Compile(R"(
    CONSTANT c : STRING := 'END_CONSTANT; (* it''s no remark'; END_CONSTANT;
    (* ENTITY hidden; (* nested *) END_ENTITY; *)
    TYPE label = STRING(80) FIXED; WHERE wr1 : SELF <> ''; END_TYPE;  -- TYPE hidden
    FUNCTION f : INTEGER; FUNCTION g : INTEGER; RETURN (1); END_FUNCTION; RETURN (g); END_FUNCTION;
    ENTITY part SUBTYPE OF (thing);
      SELF\thing.name : label;
      rows : OPTIONAL LIST [1:n] OF UNIQUE SET OF NUMBER;
    DERIVE
      grid : ARRAY [0:f(rows[1]) - 1] OF thing := [];
    UNIQUE
      ur1 : SELF\thing.name, rows;
    END_ENTITY;
    ENTITY thing ABSTRACT SUPERTYPE OF (ONEOF (part)); name : label; END_ENTITY;)");

  // PART is #3 and its supertype THING #4, since the walk goes from a declaration to what it
  // refers to. The redeclared SELF\thing.name gets no record of its own, and the rule UR1 refers
  // to THING's #5. A missing or computed upper bound is -1 in the set and the list, while the
  // computed bound of the array is 0. The constant, the functions and the remarks leave nothing
  // behind.
  EXPECT_THAT(
      records.declarations,
      ElementsAre("Schema(TEST)", "DefinedType(LABEL,StringType)",
                  "Entity(PART,INSTANTIABLE,SIMPLE,INDEPENDENT)",
                  "Entity(THING,ABSTRACT,SIMPLE,INDEPENDENT)", "ExplicitAttr(NAME)",
                  "ExplicitAttr(ROWS)", "SetType(RealType(8),-1,-1)", "ListType(#7,1,-1,UNIQ)",
                  "DerivedAttr(GRID)", "ArrayType(#4,0,0,DUPL,REQ)", "UniquenessRule(UR1)"));
  EXPECT_THAT(
      records.properties,
      ElementsAre("#1.SchemaVersionRelease(1,1)", "#1.DefTypes(#2)", "#4.Composition(#4)",
                  "#5.ExplAttrInfos(#2,REQ)", "#4.Attributes(#5)", "#3.Supertypes(#4)",
                  "#3.Composition(#3,#4)", "#6.ExplAttrInfos(#8,OPT)", "#9.DerivAttrInfos(#10)",
                  "#3.Attributes(#6,#9)", "#11.UniqRuleInfos(#5,#6)", "#3.Uniqueness_rules(#11)",
                  "#1.Entities(#3,#4)"));
}

TEST(DictionaryCompiler, TypeMetAgainThroughAnEntityIsDeclaredTwice) {
  const Records records =
      Compile("TYPE item = SELECT (box); END_TYPE; ENTITY box; content : item; END_ENTITY;");
  // ITEM leads to BOX, and BOX's attribute leads back to ITEM, which has no record yet. The inner
  // visit therefore yields #4 and #5 and the outer one #6 and #7: the attribute refers to #5, the
  // schema lists #7.
  EXPECT_THAT(records.declarations,
              ElementsAre("Schema(TEST)", "Entity(BOX,INSTANTIABLE,SIMPLE,INDEPENDENT)",
                          "ExplicitAttr(CONTENT)", "SelectType(#2)", "DefinedType(ITEM,#4)",
                          "SelectType(#2)", "DefinedType(ITEM,#6)"));
  EXPECT_THAT(records.properties, IsSupersetOf({"#3.ExplAttrInfos(#5,REQ)", "#1.DefTypes(#7)"}));
}

TEST(DictionaryCompiler, EntitiesAreListedByTheHundredWithoutAnEmptyRecord) {
  std::string entities;
  for (int i = 100; i < 200; ++i) entities += Concat("ENTITY e", i, "; END_ENTITY;");
  // The hundred entities are #2 to #101 and fill one record exactly, so the last property must
  // still be that record and not an empty one after it. One entity more, #102, starts a second
  // record.
  EXPECT_THAT(Compile(entities).properties.back(), testing::StartsWith("#1.Entities(#2,#3,"));
  EXPECT_EQ(Compile(entities + "ENTITY z; END_ENTITY;").properties.back(), "#1.Entities(#102)");
}

// The runtime restores the records and names the combination as they do.
std::string HostNameOfCombination(const Records& records, SdaiString combination) {
  // The lambda below captures nothing, so it can use these lists only because they are static.
  // They are cleared because an earlier call may have filled them, and they hold pointers into the
  // strings of `records`, which must outlive the lookup.
  static std::vector<const char*> declarations, properties;
  declarations.clear();
  properties.clear();
  for (const std::string& record : records.declarations) declarations.push_back(record.c_str());
  for (const std::string& record : records.properties) properties.push_back(record.c_str());
  const VRNSdaiSchemaDecl registration(SdaiDictionaryRepo::AddPtr(
      [] {
        VRNSdaiSchemaRestore::Restore(*SdaiDictionaryRepo::TheOne(), std::ssize(declarations),
                                      declarations.data(), std::ssize(properties),
                                      properties.data(), 1, 417);
      },
      "TEST"));
  SdaiModel model("combination", "TEST");
  const SdaiEntity* entity = model.GetEntityDefinition(combination);
  return entity ? std::string(entity->Name()) : "";
}

TEST(DictionaryCompiler, ComplexTypeJoinsItsPartsInOneOrderAndListsThemInAnother) {
  const Records records = Compile(R"(
    ENTITY curve; END_ENTITY;
    ENTITY bounded_curve SUBTYPE OF (curve); END_ENTITY;
    ENTITY b_spline_curve ABSTRACT SUBTYPE OF (bounded_curve); END_ENTITY;
    ENTITY rational SUBTYPE OF (b_spline_curve); END_ENTITY;
    ENTITY with_knots SUBTYPE OF (b_spline_curve); END_ENTITY;)",
                                  "COMPLEX rational + with_knots;");
  // "_" sorts before the letters in the name, after them in the lists.
  const std::string name = "B_SPLINE_CURVE+BOUNDED_CURVE+CURVE+RATIONAL+WITH_KNOTS";
  // The walk takes BOUNDED_CURVE first as #2, its supertype CURVE as #3 and B_SPLINE_CURVE as #4,
  // which is index 3 here. The lists below are sorted by name, not by number, hence #2, #4, #3.
  EXPECT_EQ(records.declarations.back(), "Entity(" + name + ",INSTANTIABLE,COMPLEX,INDEPENDENT)");
  EXPECT_EQ(records.declarations[3], "Entity(B_SPLINE_CURVE,ABSTRACT,SIMPLE,INDEPENDENT)");
  EXPECT_THAT(std::vector(records.properties.end() - 3, records.properties.end()),
              ElementsAre("#7.Supertypes(#5,#6)", "#7.Composition(#2,#4,#3,#5,#6)",
                          "#1.Entities(#2,#4,#3,#5,#6,#7)"));
  // The request gives just the two leaves, in reverse order; the host must still find the entity
  // under its full name.
  EXPECT_EQ(HostNameOfCombination(records, "WITH_KNOTS+RATIONAL"), name);
}

TEST(DictionaryCompiler, InverseFindsAnAttributeThatIsStoredUnderAnotherName) {
  const Records records = Compile(R"(
    ENTITY a; owner : b; END_ENTITY;
    ENTITY b; INVERSE parts : BAG [2:?] OF a FOR owner; END_ENTITY;)",
                                  "STORE a.owner AS parent;");
  // Index 2 is record #3. The inverse names `owner`, as the schema does, and must refer to this
  // record although it is stored as PARENT; [2:?] becomes 2,-1 and the BAG becomes DUPL.
  EXPECT_EQ(records.declarations[2], "ExplicitAttr(PARENT)");
  EXPECT_THAT(records.properties, Contains("#5.InvAttrInfos(#2,#3,2,-1,DUPL,1)"));
}

TEST(DictionaryCompiler, SaysWhatIsWrongAndWhere) {
  // B inherits X without declaring it, which is what the case with STORE b.x relies on.
  const std::string two = "ENTITY a; x : REAL; END_ENTITY; ENTITY b SUBTYPE OF (a); END_ENTITY;";
  const struct {
    std::string declarations, adjustments, message;
  } cases[] = {
      {"\nENTITY a; x REAL; END_ENTITY;", "", R"(test.exp:3: expected ":", found "REAL")"},
      {"ENTITY a; (* unclosed", "", "test.exp:3: expected a name, found the end of the file"},
      {"TYPE t = SET [1:99999999999] OF REAL; END_TYPE;", "", "99999999999 is too large"},
      {"USE FROM other;", "", R"(expected a declaration, found "USE")"},
      {"ENTITY a; x : missing; END_ENTITY;", "", "MISSING is used but not declared"},
      {"ENTITY a; x : BAG OF REAL; END_ENTITY;", "", "only an inverse attribute can be a BAG"},
      {"ENTITY a; UNIQUE ur1 : x; END_ENTITY;", "", "A has no explicit attribute X"},
      {"TYPE tuple = LIST OF value; END_TYPE; TYPE value = SELECT (a, tuple); END_TYPE;" + two, "",
       "defined types form a cycle: TUPLE -> VALUE -> TUPLE"},
      {"TYPE t = SELECT (b); END_TYPE;" + two, "DROP b;", "T is left without items"},
      {two, "SUPERTYPES OF a : b;", "is its own supertype"},
      {two, "\nDROP c\n;", "test.dictionary:3: C is not declared"},
      {two, "STORE b.x AS y;", "test.dictionary:2: B declares no attribute X"},
      {two, "FROM 'test.exp' TAKE c;", "C is not in test.exp"},
      {two, "FROM 'absent.exp' TAKE ALL;", "cannot read"},
      {two, "INCLUDE 'test.dictionary';", "test.dictionary depends on itself"},
      {two, "DISCARD a;", R"(test.dictionary:2: expected a statement, found "DISCARD")"},
      {two, "COMPLEX a + b;", "A+B is a simple type"},
      {two + "ENTITY c; END_ENTITY;", "COMPLEX b + c, c + a + b;", "A+B+C is listed twice"},
  };
  for (const auto& wrong : cases) {
    // The message is matched as a part of the whole, so a case may leave out the place or the text
    // around it.
    EXPECT_THAT([&] { Compile(wrong.declarations, wrong.adjustments); },
                ThrowsMessage<CompileError>(HasSubstr(wrong.message)));
  }
}

TEST(DictionaryCompiler, RegeneratingTheTablesChangesNoByte) {
  // This leaves the test when the data is missing, so it must come before TestData(), which would
  // record a failure instead.
  REQUIRE_TEST_DATA();
  Sources sources(TestData("express"), SourceFile("tools/dictionaries"));
  for (const std::string name :
       {"ap203e1", "ap203_extended", "ap203e2", "ap214", "ap242e1", "ap242e2"}) {
    const std::string committed = SourceFile("src/translator/schemas/tables/" + name + ".cpp");
    // Not EXPECT_EQ, which would print and compare both files line by line.
    EXPECT_TRUE(CompileTableSource(sources, name + ".dictionary") == ReadWholeFile(committed))
        << name << " is out of date: run scripts/generate-tables";
  }
}

}  // namespace
}  // namespace pelorin::express

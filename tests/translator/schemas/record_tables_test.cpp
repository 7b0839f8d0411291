/*
 * Unpacks the records of six schema dictionaries into tables of text and checks them in three
 * ways: the count of each kind, the exact text at chosen positions, and the presence of a text
 * anywhere. A dictionary has two tables, declarations and properties, and a record refers to a
 * declaration as # and its position, counted from 1. One record inserted or dropped thus shifts
 * the meaning of the references after it, which is why positions are tested as well as texts. The
 * unpacked tables are constants that the tests share and only read.
 */
#include "translator/schemas/record_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace pelorin {
namespace {

// Both tables of one dictionary, unpacked together because the properties mean nothing without the
// numbering of the declarations.
struct Tables {
  explicit Tables(const PackedRecords& records)
      : declarations(TableOf(records.declarations)), properties(TableOf(records.properties)) {}

  // The record called #n is at index n - 1. In kAp203e1, for example, the record at 180 is a
  // defined type over #179, the record just before it.
  RecordTable declarations;
  // Each record here names its subject before the dot, so #170.ExplAttrInfos(#162,REQ) is a
  // statement about declaration 170.
  RecordTable properties;
};

const Tables kAp203e1(kRecordsOfCONFIG_CONTROL_DESIGN);
const Tables kAp203Extended(kRecordsOfCCD_CLA_GVP_AST_ASD);
const Tables kAp203e2(
    kRecordsOfAP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF);
const Tables kAp214(kRecordsOfAUTOMOTIVE_DESIGN);
const Tables kAp242e1(kRecordsOfAP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF);
const Tables kAp242e2(kRecordsOfAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF);

// Counts the records of both tables by the word before the parenthesis. The keys are views into
// the record text, not copies of it.
std::map<std::string_view, int> CountKinds(const Tables& tables) {
  std::map<std::string_view, int> counts;
  for (const auto& table : {tables.declarations, tables.properties}) {
    for (const std::string_view record : table) {
      // Cutting at the parenthesis first keeps the arguments out of the search for the dot that
      // follows.
      const std::string_view head = record.substr(0, record.find('('));
      // #22.InvAttrInfos becomes InvAttrInfos. A declaration such as EnumerationType has no dot;
      // find then returns npos, adding 1 wraps it to 0, and the whole word is kept.
      ++counts[head.substr(head.find('.') + 1)];
    }
  }
  return counts;
}

// A record text and the place where it must stand.
struct Placed {
  size_t position;  // counted from 1
  std::string_view text;
};

// Compares whole records at given places. Positions start at 1, as in the references, so position
// 2 reads index 1 and position 0 isn't allowed.
void ExpectAt(const RecordTable& table, std::initializer_list<Placed> records) {
  for (const auto& [position, text] : records) {
    // Guards the index below. A failure leaves only this helper; the calling test goes on with its
    // next check.
    ASSERT_LE(position, table.size());
    EXPECT_EQ(table[position - 1], text) << "at " << position;
  }
}

// For records whose text matters but whose place is left open. The set merges equal texts, so a
// record that occurs twice passes just like one that occurs once.
void ExpectAmong(const RecordTable& table, std::initializer_list<std::string_view> records) {
  const std::set<std::string_view> texts(table.begin(), table.end());
  for (const std::string_view record : records) EXPECT_TRUE(texts.contains(record)) << record;
}

// Some rows of the table have to move together: there are as many Composition records as Entity
// records, and ExplAttrInfos, DerivAttrInfos and InvAttrInfos match the attributes of their kind.
// A new entity, for instance, changes at least the first two.
TEST(RecordTables, HoldTheRightNumberOfEachKind) {
  // The order is that of the six columns in the table below; the loop pairs them by index alone.
  const std::array dictionaries = {kAp203e1, kAp203Extended, kAp203e2, kAp214, kAp242e1, kAp242e2};
  // clang-format off
  const std::map<std::string_view, std::array<int, 6>> expected = {
      {"Schema",               {  1,   1,    1,    1,    1,    1}},
      {"Entity",               {269, 396, 1035,  920, 2159, 2317}},
      {"ExplicitAttr",         {405, 538, 1068, 1043, 1954, 2115}},
      {"DerivedAttr",          { 32,  65,  101,  108,  194,  440}},
      {"InverseAttr",          {  5,   7,    0,   22,    0,    0}},
      {"UniquenessRule",       { 14,  13,    0,   15,    0,    0}},
      {"DefinedType",          { 70, 132,  244,  196,  415,  479}},
      {"EnumerationType",      { 10,  15,   23,   25,   52,   66}},
      {"SelectType",           { 33,  80,  147,  122,  259,  295}},
      {"ListType",             { 30,  31,   52,   33,  170,  304}},
      {"SetType",              { 39,  56,  129,   99,  195,  212}},
      {"ArrayType",            {  6,   6,    6,    7,   13,   13}},
      {"SchemaVersionRelease", {  1,   1,    1,    1,    1,    1}},
      {"DefTypes",             {  1,   1,    1,    1,    1,    1}},
      {"Entities",             {  3,   4,   11,   10,   22,   24}},
      {"Composition",          {269, 396, 1035,  920, 2159, 2317}},
      {"Supertypes",           {193, 275,  843,  692, 1902, 2040}},
      {"Attributes",           {194, 267,  551,  528,  997, 1134}},
      {"ExplAttrInfos",        {405, 538, 1068, 1043, 1954, 2115}},
      {"DerivAttrInfos",       { 32,  65,  101,  108,  194,  440}},
      {"InvAttrInfos",         {  5,   7,    0,   22,    0,    0}},
      {"Uniqueness_rules",     { 14,  13,    0,   15,    0,    0}},
      {"UniqRuleInfos",        { 14,  13,    0,   15,    0,    0}}};
  // clang-format on
  for (size_t i = 0; i < dictionaries.size(); ++i) {
    // CountKinds has no entry for a kind that never occurs, so a zero in the table must become a
    // missing key. For kAp203e2 that leaves out InverseAttr, among others.
    std::map<std::string_view, int> column;
    for (const auto& [kind, counts] : expected) {
      if (counts[i] > 0) column[kind] = counts[i];
    }
    // Comparing whole maps also catches a kind that the table doesn't list at all. The first
    // declaration is printed because the index alone wouldn't tell which dictionary failed.
    EXPECT_EQ(CountKinds(dictionaries[i]), column) << dictionaries[i].declarations[0];
  }
}

TEST(RecordTables, Ap203Edition1) {
  // Names don't identify a record: CHARACTERIZED_DEFINITION is declared at 180 and again at 185,
  // and the DefTypes list below refers to #185 only.
  ExpectAt(kAp203e1.declarations,
           {{2, "EnumerationType(AHEAD,BEHIND)"},
            {15, "ExplicitAttr(PROD_CTX)"},
            {97, "ExplicitAttr(WORK_ITEMS)"},
            {121, "SelectType(#4,#27,#34,#49,#67,#73,#85,#101,#106,#109,#115)"},
            {180, "DefinedType(CHARACTERIZED_DEFINITION,#179)"},
            {185, "DefinedType(CHARACTERIZED_DEFINITION,#184)"},
            {360, "EnumerationType(BOUGHT,NOT_KNOWN,MADE)"},
            {864, "Entity(SPECIFIED_HIGHER_USAGE_OCCURRENCE,INSTANTIABLE,SIMPLE,INDEPENDENT)"},
            {907, "Entity(LENGTH_UNIT+NAMED_UNIT+SI_UNIT,INSTANTIABLE,COMPLEX,INDEPENDENT)"}});
  // The properties have an order of their own, which isn't that of their subjects: #170 has a
  // record at 193, and #162 one at 204.
  ExpectAt(kAp203e1.properties,
           {{13, "#22.InvAttrInfos(#17,#19,1,-1,UNIQ,2)"},
            {27, "#26.UniqRuleInfos(#5,#9)"},
            {193, "#170.ExplAttrInfos(#162,REQ)"},
            {204, "#162.Supertypes(#163)"},
            {416,
             "#1.DefTypes(#3,#122,#123,#149,#151,#153,#156,#159,#83,#185,#161,#191,#192,#194,#195,"
             "#240,#273,#293,#294,#295,#296,#297,#130,#299,#282,#6,#301,#13,#135,#330,#331,#339,"
             "#284,#340,#333,#215,#342,#262,#332,#334,#335,#219,#346,#328,#286,#344,#178,#355,"
             "#357,#359,#336,#361,#363,#104,#372,#377,#8,#387,#229,#389,#391,#403,#408,#337,#409,"
             "#420,#99,#278)"},
            {749, "#665.Attributes(#666)"}});
  ExpectAmong(kAp203e1.properties, {"#900.Composition(#224,#486,#496,#197,#126,#817,#127)",
                                    "#232.InvAttrInfos(#223,#225,1,-1,DUPL,1)"});
}

TEST(RecordTables, Ap203Extended) {
  ExpectAt(kAp203Extended.declarations, {{266, "DefinedType(CHARACTERIZED_DEFINITION,#265)"},
                                         {642, "InverseAttr(REPRESENTATION_TYPE)"},
                                         {720, "DefinedType(TEXT_OR_CHARACTER,#719)"}});
  ExpectAt(kAp203Extended.properties,
           {{1578, "#1340.Supertypes(#36,#1260)"}, {1579, "#1340.Composition(#36,#38,#37,#1260)"}});
  ExpectAmong(kAp203Extended.properties,
              {"#642.InvAttrInfos(#643,#645,0,-1,UNIQ,2)", "#72.UniqRuleInfos(#49,#42,#39)",
               "#1043.UniqRuleInfos(#139)"});
}

TEST(RecordTables, Ap203Edition2) {
  // Three records share the name CLASSIFICATION_ITEM, each over the declaration just before it, so
  // only the position tells them apart.
  ExpectAt(kAp203e2.declarations, {{718, "DefinedType(CLASSIFICATION_ITEM,#717)"},
                                   {727, "DefinedType(CLASSIFICATION_ITEM,#726)"},
                                   {734, "DefinedType(CLASSIFICATION_ITEM,#733)"},
                                   {1307, "DerivedAttr(EDGE_END)"},
                                   {1308, "DerivedAttr(EDGE_START)"},
                                   {1313, "ListType(#1312,0,-1,DUPL)"},
                                   {1600, "ArrayType(#549,0,0,DUPL,REQ)"}});
  ExpectAt(kAp203e2.properties,
           {{181, "#206.Supertypes(#200)"}, {199, "#200.Attributes(#201,#202,#203,#223)"}});
  ExpectAmong(kAp203e2.properties,
              {"#2151.Composition(#1630,#1625,#1637,#2151,#2152,#1629,#1636,#2153)",
               "#2800.Supertypes(#1267,#1215)"});
}

TEST(RecordTables, Ap214) {
  // The references can be followed within these rows: the set type at 2569 has #1291 as its
  // element, which is the defined type ANNOTATION_PLANE_ELEMENT in the first row.
  ExpectAt(kAp214.declarations,
           {{1291, "DefinedType(ANNOTATION_PLANE_ELEMENT,#1290)"},
            {2558, "Entity(PRODUCT_TYPE,INSTANTIABLE,SIMPLE,INDEPENDENT)"},
            {2569, "SetType(#1291,1,-1)"},
            {2591,
             "Entity(CHARACTERIZED_OBJECT+DRAUGHTING_MODEL+REPRESENTATION,INSTANTIABLE,COMPLEX,"
             "INDEPENDENT)"}});
  ExpectAmong(kAp214.declarations, {"ArrayType(#219,0,1,DUPL,REQ)"});
  ExpectAmong(kAp214.properties,
              {"#586.InvAttrInfos(#587,#588,1,1,UNIQ,0)", "#405.UniqRuleInfos(#404,#403,#355)",
               "#1645.InvAttrInfos(#171,#174,2,-1,UNIQ,2)", "#2546.Supertypes(#2243,#670)"});
}

// No published long form has this dictionary's content, so nothing outside fixes its numbers.
TEST(RecordTables, Ap242Edition1) {
  ExpectAmong(kAp242e1.declarations,
              {"EnumerationType(CIRCULAR,RECTANGULAR,SQUARE)", "ExplicitAttr(NAME1)",
               "EnumerationType(AHEAD,EXACT,BEHIND)", "DerivedAttr(ORIENTATION_ANGLE)",
               "Entity(HOLE_DEPTH,INSTANTIABLE,SIMPLE,INDEPENDENT)",
               "Entity(GEOMETRIC_TOLERANCE,ABSTRACT,SIMPLE,INDEPENDENT)"});
  // The number of Entity records less the simple entities that registration_test.cpp states: 2159
  // - 1980 for the first edition and 2317 - 2138 for the second, both 179.
  constexpr size_t kComplexTypes = 179;
  // Counted from the end because the tables differ in length; index 0 is the last record of each.
  // The records are C strings, so they are compared by their text and not by their address.
  for (size_t i = 0; i < kComplexTypes; ++i) {
    EXPECT_STREQ(kAp242e1.declarations.rbegin()[i], kAp242e2.declarations.rbegin()[i]);
  }
}

TEST(RecordTables, Ap242Edition2) {
  ExpectAt(kAp242e2.declarations,
           {{3, "DefinedType(A3M_ACCURACY_TYPE_NAME,#2)"},
            {123, "SelectType(#122)"},
            {288, "SelectType(#163,#173,#183,#193,#200,#257,#258,#269,#282,#285)"},
            {889, "EnumerationType(BEHIND,EXACT,AHEAD)"},
            {1583, "DefinedType(IR_USAGE_ITEM,#1582)"},
            {1773, "SelectType(#1772,#470,#1271,#1763)"},
            {2823, "ArrayType(#52,1,3,DUPL,REQ)"},
            {4284, "SetType(#127,-1,-1)"},
            {6159,
             "Entity(GEOMETRIC_TOLERANCE+LINE_PROFILE_TOLERANCE+"
             "UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE,INSTANTIABLE,COMPLEX,INDEPENDENT)"}});
  // A composition includes the entity itself, as #496 shows.
  ExpectAt(kAp242e2.properties,
           {{503, "#516.DerivAttrInfos(#496)"},
            {1979, "#496.Composition(#496,#497)"},
            {8072,
             "#1.Entities(#6226,#6227,#6228,#6229,#6230,#6231,#6232,#6233,#6234,#6235,#6236,#6237,"
             "#6238,#6239,#6240,#6241,#6242)"}});
  // References inside a record needn't ascend, and their order is part of what is compared: #496
  // comes before #408 here.
  ExpectAmong(kAp242e2.properties, {"#6148.Supertypes(#2304,#2312,#2321,#2327,#2340)",
                                    "#4772.Supertypes(#377,#544,#496,#408,#492)"});
}

}  // namespace
}  // namespace pelorin

// The files that an existing file refers to are those that its readers would open for it, and
// no others: every file named below is there, so only the look decides.
#include "host/document/file_references.h"

#include <gmock/gmock.h>

#include "host/base/files.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::UnorderedElementsAreArray;

// A Part 21 file of the given instances.
std::string Part21(std::string_view data, std::string_view more = "") {
  // data and more go in as they stand, so each must end in a line break of its own. They share one
  // DATA section, so more may refer to instance numbers that data defines.
  return Concat(
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
      "FILE_NAME('head.stp','',(''),(''),'','','');\nFILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_"
      "ENGINEERING_MIM_LF'));\nENDSEC;\nDATA;\n",
      data, more, "ENDSEC;\nEND-ISO-10303-21;\n");
}

// A shape of a product that refers to the document #1 through a property.
constexpr std::string_view kShapeOfDocument1 =
    "#6=SHAPE_DEFINITION_REPRESENTATION(#7,#8);\n#9=PROPERTY_DEFINITION('','',#1);\n"
    "#10=PROPERTY_DEFINITION_REPRESENTATION(#9,#8);\n";

// referred holds bare names, before which the test puts its folder. An empty list means that the
// look must find nothing.
struct Case {
  std::string name;
  std::string file;  // "top.stp" or "top.stpx"
  std::string text;
  std::vector<std::string> referred;
};

// googletest finds this overload through the argument's namespace and shows a failing case by its
// name, in place of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The names differ from place to place, so the file found tells which place was read. The first
// three cases try the assignment, its source and the document in turn: b.stp in the assignment
// wins over a.stp in the document; an empty assignment leaves c.stp in the source; with both
// empty, a.stp is left. NoDocumentThatNoShapeRefersTo fills all three places but lacks
// kShapeOfDocument1, and so yields nothing. The XML cases prefer a location to the file's
// identifier, and ignore a File that no Part assigns.
const std::vector<Case> kCases = {
    {"AnExternalIdentification",
     "top.stp",
     Part21("#1=DOCUMENT_FILE('a.stp','','',#2,'',$);\n#2=DOCUMENT_TYPE('');\n"
            "#3=EXTERNAL_SOURCE(IDENTIFIER(''));\n"
            "#4=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('b.stp',#5,#3,(#1));\n"
            "#5=IDENTIFICATION_ROLE('',$);\n",
            kShapeOfDocument1),
     {"b.stp"}},
    {"ASourceWhereTheAssignmentNamesNone",
     "top.stp",
     Part21("#1=DOCUMENT_FILE('a.stp','','',#2,'',$);\n#2=DOCUMENT_TYPE('');\n"
            "#3=EXTERNAL_SOURCE(IDENTIFIER('c.stp'));\n"
            "#4=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('',#5,#3,(#1));\n"
            "#5=IDENTIFICATION_ROLE('',$);\n",
            kShapeOfDocument1),
     {"c.stp"}},
    {"TheDocumentWhereNeitherNamesOne",
     "top.stp",
     Part21("#1=DOCUMENT_FILE('a.stp','','',#2,'',$);\n#2=DOCUMENT_TYPE('');\n"
            "#3=EXTERNAL_SOURCE(IDENTIFIER(''));\n"
            "#4=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('',#5,#3,(#1));\n"
            "#5=IDENTIFICATION_ROLE('',$);\n",
            kShapeOfDocument1),
     {"a.stp"}},
    // As some systems write it: in lower case, broken across lines, a document file made of its
    // supertypes, and the assignment before what it refers to.
    {"InLowerCaseAcrossLinesAndComplex",
     "top.stp",
     Part21("#4=applied_external_identifi\r\ncation_assignment('b.stp',#5,#3,(#1));\n"
            "#1=(CHARACTERIZED_OBJECT('',$)DOCUMENT('a.stp','','',#2)DOCUMENT_FILE());\n"
            "#2=DOCUMENT_TYPE('');\n#3=EXTERNAL_SOURCE(IDENTIFIER(''));\n"
            "#5=IDENTIFICATION_ROLE('',$);\n",
            kShapeOfDocument1),
     {"b.stp"}},
    {"TheFirstDocumentOfAProductDefinition",
     "top.stp",
     Part21("#1=DOCUMENT('1','a.stp','',#2);\n#2=DOCUMENT_TYPE('');\n"
            "#3=DOCUMENT('2','b.stp','',#2);\n"
            "#4=PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS('','',#9,#9,(#1,#3));\n"),
     {"a.stp"}},
    {"NoDocumentThatNoShapeRefersTo",
     "top.stp",
     Part21("#1=DOCUMENT_FILE('a.stp','','',#2,'',$);\n#2=DOCUMENT_TYPE('');\n"
            "#3=EXTERNAL_SOURCE(IDENTIFIER('c.stp'));\n"
            "#4=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('b.stp',#5,#3,(#1));\n"
            "#5=IDENTIFICATION_ROLE('',$);\n#6=APPLIED_DOCUMENT_REFERENCE(#1,'',(#7));\n"
            "#7=PRODUCT_DEFINITION('','',#8,#8);\n"),
     {}},
    {"NoTextOutsideAReference",
     "top.stp",
     Part21("#1=PRODUCT('a.stp','b.stp','c.stp',(#2));\n#2=PRODUCT_CONTEXT('',#3,'');\n"
            "#3=APPLICATION_CONTEXT('b.stp');\n/* 'c.stp' */\n"),
     {}},
    {"AnXmlFileItsLocation",
     "top.stpx",
     R"(<Uos><Part uid="P1"><Id><Identifier id="a.stp"/></Id><AssignedDocument uidRef="F1"/></Part>
<File uid="F1"><Id><Identifier id="b.stp"/></Id><Locations><ExternalItem uid="E1">
<Id id="c.stp"/><Source><IdentifierString>.</IdentifierString></Source></ExternalItem></Locations>
</File></Uos>)",
     {"c.stp"}},
    {"AnXmlFileItsOwnIdentifier",
     "top.stpx",
     R"(<n0:Uos xmlns:n0="urn:x"><n0:File uid="F1"><n0:Id id="b.stp"/></n0:File>
<n0:Part uid="P1" name="a.stp"><n0:AssignedDocument uidRef="F1"/></n0:Part></n0:Uos>)",
     {"b.stp"}},
    {"NoXmlFileThatNothingAssigns",
     "top.stpx",
     R"(<Uos><File uid="F1"><Id id="b.stp"/></File><File uid="F2"><Id id="c.stp"/></File>
<Part uid="P1"><AssignedDocument uidRef="F2"/></Part></Uos>)",
     {"c.stp"}},
};

class FileReferences : public testing::TestWithParam<Case> {};

TEST_P(FileReferences, AreThoseThatItsReaderFollows) {
  const Scratch folder;
  for (const char* name : {"a.stp", "b.stp", "c.stp"}) folder.Write(name, "");
  const std::string top = folder.Write(GetParam().file, GetParam().text);
  std::vector<std::string> expected;
  // FilesReferredToBy answers with paths in the folder of the file it reads, not with the names as
  // written there, so the expected names get that folder too.
  for (const std::string& name : GetParam().referred) expected.push_back(folder / name);
  // Order is left free, but duplicates are not: a path returned twice fails the match.
  EXPECT_THAT(FilesReferredToBy(top), UnorderedElementsAreArray(expected));
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWayOfNamingAFile, FileReferences, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pelorin

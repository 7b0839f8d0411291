// The pieces that an AP242 XML document repeats, written once per key and referred to by uid; and
// the fixed tables that choose between a plain string and a class.
#include "host/base/files.h"
#include "host/base/scope_exit.h"
#include "host/step/tools.h"
#include "translator/xml_export/dom_writer_service.h"
#include "translator/xml_export/standard_values.h"
#include "xml_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

// Gives each test a new document and its data container, to which the tests add elements directly.
class ElementWritersTest : public XmlExportTest {
 protected:
  // The container belongs to the document, so the document has to be created first.
  ElementWritersTest() {
    service.CreateDocument();
    container = service.GetDataContainer();
  }

  // What xmllint finds of the expression in the document as it stands.
  std::string Find(const std::string& expression) {
    // Writes the document anew at each call, so a query sees whatever was added since the last
    // one.
    const std::string file = folder.Write("document.xml", service.GetDocument().Serialize());
    return XPath(file, expression);
  }
  std::string Uid(VRNIDOMElement element) const { return std::string(element.Attribute("uid")); }

  VRNStepXMLDOMWriterService service{nullptr};
  VRNIDOMElement container;
};

// One counter serves all prefixes: the context takes 0, the unit 1 and the organization 2, so the
// first part gets Pa__3. Other tests here rely on U__1 being the default unit.
TEST_F(ElementWritersTest, ANewDocumentNumbersItsContextUnitAndOrganizationFirst) {
  EXPECT_EQ(Find("string(//ExchangeContext/@uid)"), "EC--0");
  EXPECT_EQ(Find("string(//ExchangeContext/DefaultUnit/@uidRef)"), "U__1");
  EXPECT_EQ(Find("string(//ExchangeContext/IdentificationContext/@uidRef)"), "O__2");
  EXPECT_EQ(service.CreateUid(service.AddElement("Part", container), "Pa"), "Pa__3");
  // An unknown uid is answered with null.
  EXPECT_EQ(service.LocateUid("never entered"), nullptr);
  // The time stamp is the local time, to the second, without a zone.
  EXPECT_THAT(Find("string(//Header/TimeStamp)"),
              MatchesRegex("[0-9]+-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"));
  // In std::tm months count from 0 and years from 1900, so 2 and 124 mean March 2024. The
  // one-digit fields show that the stamp is padded with zeros.
  const std::tm nine_past_five{
      .tm_sec = 9, .tm_min = 5, .tm_hour = 7, .tm_mday = 3, .tm_mon = 2, .tm_year = 124};
  EXPECT_EQ(VRNStepXMLDOMWriterService::TimeStampOf(nine_past_five), "2024-03-03T07:05:09");
}

TEST_F(ElementWritersTest, TheHeaderLeavesOutWhatTheSettingsDoNotState) {
  // Both the word none and an empty string count as not stated, while abc is written. The settings
  // are changed before the second service creates its document.
  settings.step.header = {.author = "none", .organization = "", .authorization = "abc"};
  VRNStepXMLDOMWriterService other(nullptr);
  other.CreateDocument();
  const std::string file = folder.Write("other.xml", other.GetDocument().Serialize());
  std::vector<std::string> tags;
  const int count = std::stoi(XPath(file, "count(//Header/*)"));
  // XPath counts from 1. Collecting the tags one by one checks their order too, not just their
  // presence.
  for (int i = 1; i <= count; ++i) tags.push_back(XPath(file, Concat("name(//Header/*[", i, "])")));
  EXPECT_THAT(tags, ElementsAre("Name", "TimeStamp", "PreprocessorVersion", "OriginatingSystem",
                                "Authorization", "Documentation"));
  EXPECT_EQ(XPath(file, "string(//Header/Authorization)"), "abc");
  // Each document numbers its own uids.
  EXPECT_EQ(XPath(file, "string(//ExchangeContext/@uid)"), "EC--0");
}

// The first two calls differ in system and quantity and still get the same uid, so neither is part
// of the key. Leaving out the prefix gives another unit.
TEST_F(ElementWritersTest, AUnitIsKeyedByItsPrefixAndName) {
  VRNUnicodeString first;
  VRNUnicodeString same;
  VRNUnicodeString plain;
  ASSERT_EQ(service.GetUnit("SI system", "metre", "milli", "", first), S_OK);
  ASSERT_EQ(service.GetUnit("Unspecified", "metre", "milli", "length", same), S_OK);
  ASSERT_EQ(service.GetUnit("SI system", "metre", "", "length", plain), S_OK);
  EXPECT_EQ(first, "U__1");  // the default unit of the document
  EXPECT_EQ(same, first);
  EXPECT_NE(plain, first);
  VRNUnicodeString untouched = "kept";
  // A unit needs a name. On failure the output keeps its former value, so the caller has to look
  // at the result and not at the string.
  EXPECT_EQ(service.GetUnit("SI system", "", "milli", "", untouched), E_FAIL);
  EXPECT_EQ(untouched, "kept");
  // No Prefix element is written for an empty prefix.
  EXPECT_EQ(Find(Concat("count(//Unit[@uid='", plain, "']/*)")), "3");  // Kind, Name, Quantity
}

// The two files differ in type: geometry is a standard value for File and FileType and is written
// in place, while mesh isn't and becomes a reference to a class.
TEST_F(ElementWritersTest, AStandardFileTypeIsAStringAndAnyOtherAClassOfTheFileDataTypes) {
  service.CreateDigitalFile(container, "/data/parts/a.stp", "geometry", "STEP AP242", "ISO 8859-1");
  const VRNIDOMElement other =
      service.CreateDigitalFile(container, "b.stp", "mesh", "STEP AP242", "ISO 8859-1");
  EXPECT_EQ(Find("string(//File[1]/FileType/ClassString)"), "geometry");
  // Follows the references from the file to its class, and from there to the system that defines
  // the class.
  const std::string type_class = Find("string(//File[2]/FileType/Class/@uidRef)");
  const std::string system =
      Find(Concat("string(//Class[@uid='", type_class, "']/DefinedIn/@uidRef)"));
  EXPECT_EQ(Find(Concat("string(//ExternalClassSystem[@uid='", system, "']/Id/Identifier/@id)")),
            "File Data Type");
  // One format for both files.
  EXPECT_EQ(Find("count(//DataContainer/FormatProperty)"), "1");
  EXPECT_EQ(Find("string(//File[1]/FileFormat/@uidRef)"),
            Find("string(//File[2]/FileFormat/@uidRef)"));
  // A file without a folder lies beside the document, and has no location to make relative.
  EXPECT_EQ(Find(Concat("string(//File[@uid='", Uid(other), "']//IdentifierString)")), ".");
  EXPECT_EQ(Find(Concat("string(//File[@uid='", Uid(other), "']//ExternalItem/Id/@id)")), "b.stp");
  EXPECT_EQ(Find("string(//File[1]//ExternalItem/Id/@id)"), "a.stp");
  // Seen from /data/xml, the folder /data/parts is ../parts. This comes after the check of the
  // second file, whose location is already a bare dot.
  EXPECT_EQ(service.MakeLocationsRelative("/data/xml/"), 0);
  // Whether the host keeps the separator at the end is its own choice.
  EXPECT_THAT(Find("string(//File[1]//IdentifierString)"), AnyOf("../parts", "../parts/"));
}

// With a single identifier the version is a plain id attribute. With several, it needs an element
// that says which of them it belongs to.
TEST_F(ElementWritersTest, AVersionOfAnOwnerWithSeveralIdentifiersNamesTheIdentificationOne) {
  const VRNIDOMElement lone = service.AddElement("Part", container);
  service.AddIdentifier(service.AddElement("Id", lone), "P1", "identification information",
                        ExchangeOrganizationId());
  const VRNIDOMElement lone_version = service.AddElement("Id", lone);
  // The empty return value means that no Identifier element was made, not that the call failed:
  // the id is on the element passed in.
  EXPECT_FALSE(service.AddVersionIdentifier(lone_version, lone, "A"));
  EXPECT_EQ(lone_version.Attribute("id"), "A");

  const VRNIDOMElement twice = service.AddElement("Part", container);
  const VRNIDOMElement ids = service.AddElement("Id", twice);
  service.AddIdentifier(ids, "alias", "Part Unique Identification", ExchangeOrganizationId());
  // Added second on purpose: the version must pick its identifier by the role, not by being first.
  service.AddIdentifier(ids, "P2", "identification information", ExchangeOrganizationId());
  const VRNIDOMElement version =
      service.AddVersionIdentifier(service.AddElement("Id", twice), twice, "B");
  ASSERT_TRUE(version);
  EXPECT_EQ(version.Attribute("id"), "B");
  // The version refers to the uid of P2 and not to that of alias.
  EXPECT_EQ(version.Attribute("idContextRef"), Find("string(//Identifier[@id='P2']/@uid)"));
  // A role outside the standard values gets a class of its own, described.
  EXPECT_EQ(Find("string(//Class[Id/@id='Part Unique Identification']/Description/"
                 "CharacterString)"),
            "Part Unique Identification");
  // An empty role together with an organization that was never entered is refused.
  EXPECT_EQ(service.AddIdentifier(ids, "x", "", "never entered"), E_FAIL);
}

// The value alone decides nothing: geometry is standard as the FileType of a File but not among
// the DocumentTypes of a Document. The spelling has to match exactly, so metre and deca pass where
// meter and deka don't.
TEST(StandardValues, OnlyTheTableOfTheElementAndRoleDecides) {
  struct Case {
    std::string_view element, role, value;
    bool standard;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Unit", "Name", "metre", true},
           {"Unit", "Name", "meter", false},
           {"Unit", "Prefix", "deca", true},
           {"Unit", "Prefix", "deka", false},
           {"Unit", "Prefix", "yotta", false},
           {"Unit", "Quantity", "length", false},
           {"File", "FileType", "geometry", true},
           {"Document", "DocumentTypes", "geometry", false},
           {"Document", "DocumentTypes", "primary geometry", true},
           {"Identifier", "Role", "Part Unique Identification", false},
           {"Organization", "Role", "company", false},
           {"Organization", "OrganizationTypes", "plant", true},
           {"assembly validation property", "Class", "validation property", true},
       }) {
    // A value that isn't standard needs a class, as the file type mesh does above, so a wrong
    // entry here would change the form of the exported XML.
    EXPECT_EQ(IsStandardValue(c.element, c.role, c.value), c.standard)
        << c.element << ' ' << c.role << ' ' << c.value;
  }
}

TEST(StandardValues, AFileKindGivesItsFormatAndCodeAndAnUnknownOneNothing) {
  // Both strings start with a marker that shows which of them a call has written.
  VRNUnicodeString format = "before";
  VRNUnicodeString code = "before";
  // Without a schema only the code is known, so the format keeps its marker.
  GetFileFormat("STEP", "", format, code);
  EXPECT_EQ(format, "before");
  EXPECT_EQ(code, "ISO 8859-1");
  // An unknown kind writes neither string; the code seen below is still the one from the call
  // before.
  GetFileFormat("CAD", "AP242", format, code);
  EXPECT_EQ(format, "before");
  EXPECT_EQ(code, "ISO 8859-1");
  // For XML the schema asked for doesn't carry over into the format: AP214 gets the AP242 one.
  GetFileFormat("STEPXML", "AP214", format, code);
  EXPECT_EQ(format, "ISO 10303-242 BO Model XML");
  EXPECT_EQ(code, "UTF-8");

  // The switch is static state, shared by whatever runs later in this process.
  VRNStepTools::ActiveSTEPCompress();
  // Turns compression off again however the test ends, so that later tests don't inherit
  // compressed codes.
  const ScopeExit uncompressed(VRNStepTools::UnActiveSTEPCompress);
  GetFileFormat("STEP", "AP242", format, code);
  EXPECT_EQ(format, "STEP AP242");
  EXPECT_EQ(code, "compressed ISO 8859-1");
  GetFileFormat("STEPXML", "", format, code);
  EXPECT_EQ(code, "compressed UTF-8");
}

}  // namespace
}  // namespace pelorin

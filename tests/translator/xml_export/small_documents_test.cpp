// Small documents saved as AP242 XML through the host's save command, and opened again.
#include <ranges>
#include <regex>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/document/product_extensions.h"
#include "host/document/totals.h"
#include "host/step/commands.h"
#include "support/corpus_totals.h"
#include "support/imported.h"
#include "support/programs.h"
#include "xml_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

// In this mode one XML file holds the whole structure, so all four products (top, bolt, sub and
// nut) are Part elements of top.stpx, and only bolt and nut, which have geometry, get a file of
// their own. ElementsAre is exact, so any extra file left in the folder fails the test.
TEST_F(XmlExportTest, OneFileForTheStructureAndAPart21FileForEachPart) {
  writing.assembly_mode = AssemblyMode::kFilePerPart;
  const VRNDocument_var top = BoltsAndSub();
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_THAT(folder.Files(), ElementsAre("bolt_Rep.stp", "nut_Rep.stp", "top.stpx"));

  const std::string file = folder / "top.stpx";
  EXPECT_EQ(SchemaFindings(file), "");
  EXPECT_EQ(XPath(file, "count(//DataContainer/Part)"), "4");
  EXPECT_EQ(XPath(file, "count(//ViewContext)"), "1");
  // One running number is shared by the different kinds of element: 0 for the context, then 1 for
  // the unit, 2 for the organization and 3 for the first part. The values therefore also pin the
  // order in which the elements get their uids.
  EXPECT_EQ(XPath(file, "string(//ExchangeContext/@uid)"), "EC--0");
  EXPECT_EQ(XPath(file, "string(//DataContainer/Unit[1]/@uid)"), "U__1");
  EXPECT_EQ(XPath(file, "string(//DataContainer/Organization/@uid)"), "O__2");
  EXPECT_EQ(XPath(file, "string(//DataContainer/Part[1]/@uid)"), "Pa__3");
  // The ids of the two bolt occurrences must differ, so the second one carries a suffix: b, then
  // b_1.
  EXPECT_EQ(XPath(file, "string(//Part[Name/CharacterString='bolt']//Occurrence[1]/Id/@id)"), "b");
  EXPECT_EQ(XPath(file, "string(//Part[Name/CharacterString='bolt']//Occurrence[2]/Id/@id)"),
            "b_1");
  // The nine numbers are a quarter turn about Z. The comparison is of exact text, so the space in
  // front of the first number is part of what is expected, here and in the translation.
  EXPECT_EQ(XPath(file, "string(//ViewOccurrenceRelationship[2]//RotationMatrix)"),
            " 0 1 0 -1 0 0 0 0 1");
  EXPECT_EQ(XPath(file, "string(//ViewOccurrenceRelationship[2]//TranslationVector)"), " 100 0 0");

  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  EXPECT_EQ(TreeOf(back->RootProduct()), "top(bolt,bolt,sub(nut))");
  EXPECT_THAT(FactsOf(*back), ContainerEq(FactsOfBoltsAndSubRead(*top)));
  // Two bolts of 1000 and one nut of 125 make 2125, so a part read once too often or not at all
  // shows here even if the tree looks right.
  EXPECT_NEAR(MeasureContent(*back).volume, 2 * 1000 + 125, 1e-6);
}

TEST_F(XmlExportTest, EachModeSpreadsTheStructureOverItsFiles) {
  struct Case {
    AssemblyMode mode;
    bool no_xml_for_parts;
    Texts files;
  };
  // Nested gives each of the four products an XML file. Without part XML, bolt.stpx and nut.stpx
  // go, but their geometry files stay. The inline mode keeps the XML of the parts and drops
  // sub.stpx, because sub is then held inside top.stpx. Root only writes neither parts nor
  // geometry.
  const std::vector<Case> cases = {
      {AssemblyMode::kNested,
       false,
       {"bolt.stpx", "bolt_Rep.stp", "nut.stpx", "nut_Rep.stp", "sub.stpx", "top.stpx"}},
      {AssemblyMode::kNested, true, {"bolt_Rep.stp", "nut_Rep.stp", "sub.stpx", "top.stpx"}},
      {AssemblyMode::kNestedInline,
       false,
       {"bolt.stpx", "bolt_Rep.stp", "nut.stpx", "nut_Rep.stp", "top.stpx"}},
      {AssemblyMode::kRootOnly, false, {"top.stpx"}},
  };
  const VRNDocument_var top = BoltsAndSub();
  for (const Case& c : cases) {
    SCOPED_TRACE(Concat(static_cast<int>(c.mode), c.no_xml_for_parts ? " without part XML" : ""));
    // Each case gets a fresh folder, since the list of files is compared whole and files of the
    // case before would spoil it.
    const Scratch here;
    writing.assembly_mode = c.mode;
    // The variable is read by each export.
    std::optional<ScopedVariable> no_xml;
    // The optional lives to the end of the loop body, so the variable is still set when the
    // document is saved below. A ScopedVariable declared inside the if would be gone by then.
    if (c.no_xml_for_parts) no_xml.emplace("VRNStepXMLExport_NoXMLForPart", "1");
    ASSERT_EQ(SaveDocument(*top, here / "top.stpx"), S_OK);
    EXPECT_EQ(here.Files(), c.files);
    for (const std::string& file : here.Files()) {
      if (file.ends_with(".stpx")) {
        EXPECT_EQ(SchemaFindings(here / file), "") << file;
      }
    }
    // With the root file alone there are no part or geometry files to read back, so the comparison
    // with the full structure is left to the other modes.
    if (c.mode == AssemblyMode::kRootOnly) continue;
    const VRNDocument_var back = OpenFile(here / "top.stpx");
    ASSERT_TRUE(back);
    EXPECT_THAT(FactsOf(*back), ContainerEq(FactsOfBoltsAndSubRead(*top)));
  }
}

TEST_F(XmlExportTest, TheReportCountsOccurrencesOfWhatLivesInAnotherFileApart) {
  struct Case {
    AssemblyMode mode;
    Texts summary;
  };
  // top places bolt twice and sub, which places nut; bolt and nut have geometry files.
  const std::vector<Case> cases = {
      {AssemblyMode::kFilePerPart,
       {"Products: 3 transferred", "Components: 1 transferred",
        "Occurrences of products: 3 transferred", "Occurrences of components: 1 transferred",
        "Referenced files: 2 transferred"}},
      // Four XML files, of which the first is not counted, and the two geometry files.
      {AssemblyMode::kNested,
       {"Products: 4 transferred", "Occurrences of products: 4 transferred",
        "Referenced files: 5 transferred"}},
  };
  const VRNDocument_var top = BoltsAndSub();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The journal is made inside the loop and before the save, so its report holds what this one
    // export says and nothing of the previous case.
    const Journal own;
    const Scratch here;
    writing.assembly_mode = c.mode;
    ASSERT_EQ(SaveDocument(*top, here / "top.stpx"), S_OK);
    const std::string& report = own.report;
    // The summary ends the export's report; the files written are named after it.
    std::string summary = report.substr(report.rfind("Summary:\n") + 9);
    // The text was cut just behind the last "Summary:" heading, whose length with its line end is
    // the 9 added above. It now ends at the first blank line, which drops the names of the files
    // written. If there were no blank line, resize would throw instead of comparing too much.
    summary.resize(summary.find("\n\n"));
    Texts lines;
    // The pieces are views into summary, so summary must not change during the loop. The lines to
    // keep are copied into lines.
    for (std::string_view line :
         std::views::split(summary, '\n') | std::views::transform([](auto piece) {
           return std::string_view(piece.begin(), piece.end());
         })) {
      while (line.starts_with(' ')) line.remove_prefix(1);
      // Indentation is stripped first, so a line of spaces alone counts as empty and is dropped
      // too.
      if (!line.empty()) lines.emplace_back(line);
    }
    EXPECT_EQ(lines, c.summary);
  }
}

// The test registers the class WorkModeWatch but never holds an instance of it, so the instances
// report through this shared list. A test that uses it has to clear it first.
Texts work_modes;

// Says each change of a product's work mode.
class WorkModeWatch : public Implements<WorkModeWatch, VRNIPrdWorkMode> {
  WorkMode GetWorkMode() override { return mode_; }
  void ChangeWorkMode(WorkMode mode) override {
    // The assignment inside the call stores the new mode and names it in one step, so an entry
    // reads like "bolt EditMode": the part number, a space and the mode just entered.
    work_modes.push_back(
        Concat(QueryInterface<VRNProduct>()->GetPartNumber(), ' ', NameOf(mode_ = mode)));
  }

  // Products start out in visualisation mode, so a first change into EditMode is a real one, and
  // the last change expected for each part brings it back here.
  WorkMode mode_ = WorkMode::kVisuMode;
};

TEST_F(XmlExportTest, CacheModeEditsEachPartOnlyWhileItsFileIsWritten) {
  // The registration has to stand before the save, as the export can only report its changes of
  // mode through the extension while it is registered.
  const Registered<WorkModeWatch> watch({.extends = {"Product"}});
  writing.cache_mode = true;
  work_modes.clear();
  const VRNDocument_var top = BoltsAndSub();
  ASSERT_EQ(Save(*top), S_OK);
  Texts part_files = work_modes;
  // Only the changes of the two parts are checked; those of other products are dropped. The space
  // behind each name makes the whole part number match, not just its beginning.
  std::erase_if(part_files, [](const std::string& change) {
    return !change.starts_with("bolt ") && !change.starts_with("nut ");
  });
  // The order matters as much as the entries: bolt is back in VisuMode before nut enters EditMode,
  // so the two parts are never in edit mode together.
  EXPECT_THAT(part_files,
              ElementsAre("bolt EditMode", "bolt VisuMode", "nut EditMode", "nut VisuMode"));
}

TEST_F(XmlExportTest, CompressedFilesOpenAgainAndLeaveNothingBehind) {
  // The folder is declared before the variable that points to it, so on leaving the test the
  // variable is restored first and never names a folder already removed.
  const Scratch temporary;
  const ScopedVariable private_folder("VRNTemp", temporary.Path());
  writing.assembly_mode = AssemblyMode::kNested;
  const VRNDocument_var top = BoltsAndSub();
  ASSERT_EQ(Save(*top, "top.stpxZ"), S_OK);
  EXPECT_THAT(folder.Files(), ElementsAre("bolt.stpxZ", "bolt_Rep.stpZ", "nut.stpxZ",
                                          "nut_Rep.stpZ", "sub.stpxZ", "top.stpxZ"));
  const VRNDocument_var back = Reopen("top.stpxZ");
  ASSERT_TRUE(back);
  EXPECT_THAT(FactsOf(*back), ContainerEq(FactsOfBoltsAndSubRead(*top)));
  // This check comes after both the save and the reopening, so it covers temporary files of
  // packing and of unpacking alike.
  EXPECT_THAT(temporary.Files(), IsEmpty());
}

TEST_F(XmlExportTest, NamesOfProductsCannotLeaveTheFolderNorTakeAnotherFilesPlace) {
  writing.assembly_mode = AssemblyMode::kNested;
  const VRNDocument_var first = NewPart("A", 10);
  const VRNDocument_var second = NewPart("A", 20);
  // Another path makes this a different document with the same part number, A. Its box of 20 lets
  // the volume below tell which of the two was written.
  second->Rename("/elsewhere/A.VRNPart");
  const VRNDocument_var outside = NewPart("../x");
  // Its XML file would by name be top.stpx, the very file being saved.
  const VRNDocument_var same_as_target = NewPart("top");
  VRNDocument_var top = NewAssembly("top");
  for (const VRNDocument_var& part : {first, second, outside, same_as_target}) {
    Place(top->RootProduct(), part->RootProduct(), {.name = part->RootProduct().GetPartNumber()});
  }
  // The root gives up the part number "top", so the part named top collides with the target's file
  // name only and is not taken for a duplicate of the root product.
  top->RootProduct().Properties().part_number = "root";
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_THAT(Said("stpx.DuplicatedProduct"), SizeIs(1));
  const Texts files = folder.Files();
  // The target is one file, and A, ../x and the part named top each bring an XML file and a
  // geometry file: 1 + 3 * 2 = 7. The second A is left out and brings none.
  EXPECT_EQ(files.size(), 7u) << testing::PrintToString(files);
  EXPECT_THAT(files, Contains("top.stpx"));
  EXPECT_THAT(files, Each(Not(HasSubstr("/"))));
  // This is where the geometry of ../x would land if its name were joined to the folder unchanged,
  // one level up.
  EXPECT_FALSE(IsAReadableFile(VRNSplitPath(folder.Path()).directory + "x_Rep.stp"));

  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  // Only the file names are altered. The part number ../x is stored in the XML and comes back as
  // it was.
  EXPECT_EQ(TreeOf(back->RootProduct()), "root(A,../x,top)");
  // The first A keeps its own geometry: a box of 10.
  EXPECT_NEAR(MeasureContent(*back).volume, 3 * 1000, 1e-6);
}

TEST_F(XmlExportTest, TextsThatXmlCannotHoldAreReplacedAndTheFileReadsAgain) {
  // A control character, as a STEP string may give one, and a byte that is not UTF-8.
  const VRNDocument_var part = NewPart("a\x01&b");
  // A hexadecimal escape takes in every hex digit that follows it. Here it ends at the o, but a
  // letter from a to f in that place would become part of the escape.
  VRNDocument_var top = NewAssembly("t\xffop");
  Place(top->RootProduct(), part->RootProduct(), {.name = "o\x02\"", .description = "d\x1b"});
  ASSERT_EQ(Save(*top), S_OK);
  const std::string file = folder / "top.stpx";
  EXPECT_EQ(SchemaFindings(file), "");
  // The one control character becomes one U+FFFD, while the quotation mark, which XML can hold,
  // comes through unchanged.
  EXPECT_EQ(XPath(file, "string(//Occurrence/Id/@id)"), "o\uFFFD\"");
  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  EXPECT_EQ(TreeOf(back->RootProduct()), "t\uFFFDop(a\uFFFD&b)");
}

TEST_F(XmlExportTest, AssembliesStateTheirChildrenAndANotionalCentroid) {
  settings.validation.assembly_properties = true;
  const VRNDocument_var part = NewPart("p");
  VRNDocument_var top = NewAssembly("top");
  Place(top->RootProduct(), part->RootProduct(), {.name = "p.1"});
  Place(top->RootProduct(), part->RootProduct(), {.name = "p.2", .placement = {{}, {100, 0, 0}}});
  ASSERT_EQ(Save(*top), S_OK);
  const std::string file = folder / "top.stpx";
  EXPECT_EQ(SchemaFindings(file), "");
  // The placements move the point (10, 10, 10) to (10, 10, 10) and (110, 10, 10), and the middle
  // of the two is (60, 10, 10).
  EXPECT_EQ(XPath(file, "string(//RepresentationItem/Coordinates)"), "60 10 10");
  EXPECT_EQ(XPath(file,
                  "string(//PropertyValue[Name/CharacterString='number of children']/"
                  "ValueComponent)"),
            "2");
  // The number of children needs a unit without dimension, and it is stated once in the file.
  EXPECT_EQ(XPath(file, "count(//DataContainer/Unit[Name/ClassString='each'])"), "1");

  // Checking is switched on only now, for the reading. The save above needed only
  // assembly_properties to state the values that are compared here.
  settings.validation.level = ValidationSettings::kOn;
  ASSERT_TRUE(Reopen());
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
}

TEST_F(XmlExportTest, ProductAttributesTravelBothWays) {
  // Here one value of the variable covers both the save and the later openings, so it has to stay
  // set to the end of the test.
  const ScopedVariable both_ways("VRNDXSTEPUDA", "2");
  const VRNDocument_var part = NewPart("p");
  VRNDocument_var top = NewAssembly("top");
  top->RootProduct().Properties().user_properties = {
      {.name = "weight", .value = "2.5", .type = "mass", .value_text = "2.5 kg"},
      {.name = "maker", .value = "&<é", .type = "string"},
  };
  Place(top->RootProduct(), part->RootProduct(), {.name = "p.1"});
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_EQ(SchemaFindings(folder / "top.stpx"), "");
  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  const UserProperties& read = back->RootProduct().Properties().user_properties;
  const auto value_of = [&](std::string_view name) -> std::string {
    const auto found = std::ranges::find(read, name, &VRNDXProperty::name);
    // A missing attribute gives the text "absent", so a failure shows that it was lost and not
    // merely empty.
    return found == read.end() ? "absent" : found->value;
  };
  EXPECT_EQ(ParseReal(value_of("weight")), 2.5);
  EXPECT_EQ(value_of("maker"), "&<é");

  // Grams without a prefix are grams all the same.
  std::string text = ReadWholeFile(folder / "top.stpx");
  // Taking away the kilo prefix turns the unit of the mass into grams, and the value is raised to
  // match: 2500 g is still 2.5 kg. The reader must therefore give 2.5 again; a reader that took
  // the bare unit for kilograms would give 2500.
  text = std::regex_replace(
      text, std::regex("<Prefix>\\s*<ClassString>kilo</ClassString>\\s*</Prefix>"), "");
  text = ReplaceAll(text, "<ValueComponent>2.5</ValueComponent>",
                    "<ValueComponent>2500</ValueComponent>");
  WriteWholeFile(folder / "grams.stpx", text);
  const VRNDocument_var grams = Reopen("grams.stpx");
  ASSERT_TRUE(grams);
  const UserProperties& in_grams = grams->RootProduct().Properties().user_properties;
  const auto weight = std::ranges::find(in_grams, "weight", &VRNDXProperty::name);
  // The iterator is used on the next line, so a missing attribute has to end the test here.
  ASSERT_NE(weight, in_grams.end());
  EXPECT_EQ(ParseReal(weight->value), 2.5);
}

// The attributes that an XML file states are read as the variable says; a part's Part 21 file
// gives its own as the import's setting says, as it would read alone.
TEST_F(XmlExportTest, AttributesStatedInXmlAreReadOnlyWhenTheVariableAsksForThem) {
  const VRNDocument_var part = NewPart("p");
  part->RootProduct().Properties().user_properties = {
      {.name = "finish", .value = "matt", .type = "string"}};
  VRNDocument_var top = NewAssembly("top");
  top->RootProduct().Properties().user_properties = {
      {.name = "maker", .value = "acme", .type = "string"}};
  Place(top->RootProduct(), part->RootProduct(), {.name = "p.1"});
  {
    // The variable is set for the save alone. The block ends before the cases, so the case that
    // leaves it unset really reads without it.
    const ScopedVariable written("VRNDXSTEPUDA", "2");
    ASSERT_EQ(Save(*top), S_OK);
  }
  // This makes sure that the XML does state the part's attribute, so a case in which it does not
  // arrive shows the reader's choice and not a gap in the file.
  ASSERT_EQ(XPath(folder / "top.stpx", "count(//PropertyValue[Name/CharacterString='finish'])"),
            "1");

  struct Case {
    const char* variable;  // null: not set
    bool part21_attributes;
    Texts of_top;
    Texts of_part;
  };
  // With the variable at 2 the XML attributes are read, and a sign or spaces around the number
  // change nothing. In the first two rows finish comes from the Part 21 file alone, in the last
  // from the XML alone. Where both sources are read, finish must still appear only once.
  const std::vector<Case> cases = {
      {nullptr, true, {}, {"finish"}},
      {"1", true, {}, {"finish"}},
      {"2", true, {"maker"}, {"finish"}},
      {"+2", true, {"maker"}, {"finish"}},
      {" 2 ", true, {"maker"}, {"finish"}},
      {nullptr, false, {}, {}},
      {"0", false, {}, {}},
      {"2", false, {"maker"}, {"finish"}},
  };
  // An attribute may be held by the product or by the content of its document, so both lists are
  // gathered. One that arrived in both places would show up twice and fail the comparison.
  const auto names = [](VRNProduct& product) {
    Texts all;
    for (const UserProperties* properties :
         {&product.Properties().user_properties, &product.GetDocument()->content.user_properties}) {
      for (const VRNDXProperty& property : *properties) all.push_back(property.name);
    }
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Concat(c.variable ? c.variable : "unset",
                        c.part21_attributes ? "" : ", without Part 21 attributes"));
    std::optional<ScopedVariable> variable;
    if (c.variable) variable.emplace("VRNDXSTEPUDA", c.variable);
    settings.step.reading.attributes = c.part21_attributes;
    const VRNDocument_var back = Reopen();
    ASSERT_TRUE(back);
    EXPECT_EQ(names(back->RootProduct()), c.of_top);
    // The single child is indexed next, so its presence is asserted first.
    ASSERT_THAT(back->RootProduct().GetChildren(), SizeIs(1));
    EXPECT_EQ(names(*back->RootProduct().GetChildren()[0]->GetReferenceProduct()), c.of_part);
  }
}

TEST(XmlExportCommand, ModeOneIsRefusedAndTwoIsTheDefault) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const ProgramResult refused = RunPelorin(
      {"convert", Corpus("xml_assembly/block.stp"), folder / "a.stpx", "--assembly-mode", "1"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_THAT(refused.err, HasSubstr("assembly mode 1 cannot be used"));
  // This must be checked before the second conversion, which writes into the same folder.
  EXPECT_THAT(folder.Files(), IsEmpty());
  // No mode is given here. A geometry file for bolt shows that the default put the parts into
  // files of their own.
  const ProgramResult done =
      RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), folder / "a.stpx"});
  EXPECT_EQ(done.exit_code, 0) << done.err;
  EXPECT_THAT(folder.Files(), Contains("bolt_Rep.stp"));
}

TEST(XmlExportCommand, AnAbsentPartWriterFailsEachPartAndTheCommand) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const ProgramResult result =
      RunProgram({"env", "VRNStepXML_Writer_Name=NoSuchWriter", PelorinProgram(), "convert",
                  Corpus("bracket_assembly_ap214.stp"), folder / "a.stpx"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("The part writer NoSuchWriter is not installed"));
  EXPECT_THAT(result.err, HasSubstr("bolt_Rep.stp could not be written"));
  // The failure of the parts takes the XML file with it, so no structure is left behind that names
  // files which do not exist.
  EXPECT_THAT(folder.Files(), IsEmpty());
}

// Each setting is refused before anything is written, whatever the road to the XML file.
TEST(XmlExportCommand, APartWriterThatIsTheXmlWriterOrAnExtensionThatIsAPathIsRefused) {
  REQUIRE_TEST_DATA();
  struct Case {
    std::vector<std::string> settings;
    std::string said;
  };
  // In the last case both settings are wrong, and the message expected is the one about the
  // extension.
  const Case cases[] = {
      {{"VRNStepXML_Writer_Name=stpexpxml"}, "names stpexpxml, the AP242 XML writer itself"},
      {{"VRNStepXML_Writer_Extension=x/../../y"}, "the extension \"x/../../y\""},
      {{"VRNStepXML_Writer_Extension=.."}, "the extension \"..\""},
      {{"VRNStepXML_Writer_Extension="}, "the extension \"\""},
      {{"VRNStepXML_Writer_Name=stpexpxml", "VRNStepXML_Writer_Extension=a\\b"},
       "the extension \"a\\b\""},
  };
  for (const Case& refused : cases) {
    // The plain and the compressed target are both tried, as the refusal has to hold for each of
    // them.
    for (const char* target : {"a.stpx", "a.stpxZ"}) {
      SCOPED_TRACE(testing::PrintToString(refused.settings) + ' ' + target);
      const Scratch folder;
      // The assignments must come before the program, since env takes the first word without an
      // equals sign as the command to run.
      std::vector<std::string> command = {"env"};
      command.insert(command.end(), refused.settings.begin(), refused.settings.end());
      for (const std::string& word : {PelorinProgram(), std::string("convert"),
                                      Corpus("bracket_assembly_ap214.stp"), folder / target}) {
        command.push_back(word);
      }
      const ProgramResult result = RunProgram(command);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_THAT(result.err, HasSubstr(Concat(folder / target, " is not written: ")));
      EXPECT_THAT(result.err, HasSubstr(refused.said));
      EXPECT_THAT(folder.Files(), IsEmpty());
    }
  }
}

// What an XML file says of each file that it names, and whether that file was written.
struct NamedFile {
  std::string name;
  std::string type;
  // Empty if the XML file states no data format for the file.
  std::string format;
  std::string character_code;
};

std::vector<NamedFile> FilesNamedIn(const std::string& xml) {
  std::vector<NamedFile> named;
  // XPath positions start at 1, hence the loop from 1 up to and including count. A result that is
  // no number makes stoi throw, so it cannot pass for a file that names nothing.
  const int count = std::stoi(XPath(xml, "count(//DataContainer/File)"));
  for (int i = 1; i <= count; ++i) {
    const std::string file = Concat("//DataContainer/File[", i, "]");
    // A File element only refers to its format by uid, so the FormatProperty is found by comparing
    // its uid with that reference. If nothing matches, string() gives an empty text, and the
    // caller's comparisons report it.
    const std::string format = Concat("//FormatProperty[@uid=", file, "/FileFormat/@uidRef]");
    named.push_back({XPath(xml, Concat("string(", file, "/Locations/ExternalItem/Id/@id)")),
                     XPath(xml, Concat("string(", file, "/FileType/ClassString)")),
                     XPath(xml, Concat("string(", format, "/DataFormat/ClassString)")),
                     XPath(xml, Concat("string(", format, "/CharacterCode/ClassString)"))});
  }
  return named;
}

TEST(XmlExportCommand, EveryFileThatAnXmlFileNamesIsWrittenAndDescribedAsWhatItIs) {
  REQUIRE_TEST_DATA();
  struct Case {
    const char* corpus;
    int mode;
    std::vector<std::string> variables;
  };
  constexpr char kNoXmlForParts[] = "VRNStepXMLExport_NoXMLForPart=1";
  // Without a writer named for them, the parts' files are our Part 21 files whatever the
  // extension says.
  constexpr char kIges[] = "VRNStepXML_Writer_Extension=igs";
  const std::vector<Case> cases = {
      {"bracket_assembly_ap214.stp", 2, {kIges}},
      {"bracket_assembly_ap214.stp", 5, {kNoXmlForParts}},
      {"bracket_assembly_ap214.stp", 6, {kNoXmlForParts, kIges}},
      {"nut_ap203.stp", 5, {kNoXmlForParts}},
      {"nut_ap203.stp", 7, {kNoXmlForParts}},
      {"nut_ap203.stp", 9, {kNoXmlForParts, kIges}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Concat(c.corpus, " in mode ", c.mode, " with ", PrintToString(c.variables)));
    const Scratch folder;
    const std::string target = folder / "a.stpx";
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), c.variables.begin(), c.variables.end());
    command.insert(command.end(), {PelorinProgram(), "convert", Corpus(c.corpus), target,
                                   "--assembly-mode", std::to_string(c.mode)});
    const ProgramResult converted = RunProgram(command);
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    // The target itself must be there even in the cases that suppress the XML of parts. Without
    // this check the loop below could find no XML file and pass without testing anything.
    ASSERT_THAT(folder.Files(), Contains("a.stpx"));
    for (const std::string& xml : folder.Files()) {
      if (!xml.ends_with(".stpx")) continue;
      EXPECT_EQ(SchemaFindings(folder / xml), "") << xml;
      for (const NamedFile& named : FilesNamedIn(folder / xml)) {
        SCOPED_TRACE(Concat(xml, " names ", named.name));
        // Each name stated must match a file in the folder exactly, so a wrong extension or a file
        // never written fails here.
        EXPECT_THAT(folder.Files(), Contains(named.name));
        if (named.name.ends_with(".stpx")) {
          EXPECT_EQ(named.type, "structured product data");
          EXPECT_EQ(named.format, "ISO 10303-242 BO Model XML");
        } else {
          // This holds for the cases that ask for the extension igs as well: the name has to
          // follow what the file really contains.
          EXPECT_THAT(named.name, EndsWith("_Rep.stp"));
          EXPECT_EQ(named.type, "geometry");
          EXPECT_EQ(named.format, "");
          EXPECT_EQ(named.character_code, "ISO 8859-1");
        }
      }
    }
    // The file is opened twice, once by the program for its exit code and once in this process, so
    // that the totals can be compared with those of the source.
    const ProgramResult opened = RunPelorin({"open", target});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    const VRNDocument_var back = OpenFile(target);
    ASSERT_TRUE(back);
    ExpectCorpusTotals(c.corpus, *back);
  }
}

TEST(XmlExportCommand, InchesAreNamedAndMillimetresWritten) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const ProgramResult result =
      RunPelorin({"convert", Corpus("xml_assembly/top.stpx"), folder / "a.stpx", "--unit", "inch"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The unit asked for is not an error: the exit code is 0 and only a message tells of it. The
  // translation below proves the message, as 100 millimetres written in inches would be about
  // 3.94.
  EXPECT_THAT(result.err, HasSubstr("written in millimetres"));
  EXPECT_EQ(XPath(folder / "a.stpx", "string(//ViewOccurrenceRelationship[2]//TranslationVector)"),
            " 0 100 20");
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

TEST_F(XmlExportTest, AnInnerPartUsedFromTwoFilesIsWrittenInEach) {
  writing.assembly_mode = AssemblyMode::kNestedInline;
  // An inner component of a third document, not the root of one of its own.
  const VRNDocument_var library = NewAssembly("library");
  // The product is created inside the library document, so it has no document of its own. That is
  // why no inner.stpx is expected below, although it does get a geometry file.
  const auto inner = New<VRNProduct>(*library, "inner");
  VRNDocument_var top = NewAssembly("top");
  inner->Properties().name = "inner";
  inner->AttachShape(NewPart("shape"));
  // Unlike inner, sub is the root of its own document, and in this mode it gets its own XML file.
  const VRNDocument_var sub = NewAssembly("sub");
  Place(sub->RootProduct(), *inner, {.name = "i"});
  Place(top->RootProduct(), *inner, {.name = "i"});
  Place(top->RootProduct(), sub->RootProduct(), {.name = "s", .placement = {{}, {0, 50, 0}}});
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_THAT(folder.Files(), ElementsAre("inner_Rep.stp", "sub.stpx", "top.stpx"));
  // The Part in top.stpx does not serve sub.stpx, so the one written there must itself point to
  // the geometry. Both files then share the single inner_Rep.stp.
  EXPECT_EQ(XPath(folder / "sub.stpx",
                  "count(//Part[Name/CharacterString='inner']//"
                  "DocumentAssignment)"),
            "1");
  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  EXPECT_EQ(TreeOf(back->RootProduct()), "top(inner,sub(inner))");
  // One solid comes by way of top and one by way of sub. If either file lacked the reference to
  // the geometry, the tree could still be right but only one solid would be found.
  EXPECT_EQ(CountContent(*back).solids, 2u);
}

}  // namespace
}  // namespace pelorin

// The walk of the product structure: what it tells the report, and the options that steer it.
#include "host/base/registry.h"
#include "host/base/trace.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/report.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "xml_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

// WalkSaid cuts this beginning off and TextsOf puts it back, so the tests name a key from "Info."
// or "Error." on.
constexpr std::string_view kWalk = "AbstractFactoryDataExchangeTranslator.";

// The running commentary of the walk is wanted from the information level on.
class Commentary {
 public:
  // The level belongs to the one trace that StepTrace returns, not to this object. The destructor
  // sets it to 0 instead of the former level, so a second Commentary inside the scope of a first
  // would silence the rest of that scope.
  Commentary() { StepTrace().SetLevel(VRNExchangeErr::kInformationLevel); }
  Commentary(const Commentary&) = delete;
  Commentary& operator=(const Commentary&) = delete;
  ~Commentary() { StepTrace().SetLevel(0); }
};

// Both helpers read the fixture's journal, so they see what was said since the test began. A test
// that needs a count for one pass of a loop takes a journal of its own.
class WalkTest : public XmlExportTest {
 protected:
  // The keys of the walk's messages, without their common beginning, in the order said.
  Texts WalkSaid() const {
    Texts keys;
    for (const Message& message : journal.messages) {
      // Messages of other speakers are passed over, so tests can compare the whole list with
      // ElementsAre and still notice an unexpected word of the walk.
      if (message.key.starts_with(kWalk)) keys.emplace_back(message.key.substr(kWalk.size()));
    }
    return keys;
  }
  Texts TextsOf(std::string_view key) const { return MessageTexts(journal, Concat(kWalk, key)); }
};

// The tree has four products but five occurrences: b, b and s under top, and n under sub. That is
// why four are stored and one is found.
TEST_F(WalkTest, EachProductIsStoredOnceAndFoundAgainByItsOtherOccurrences) {
  const Commentary on;
  const VRNDocument_var top = BoltsAndSub();
  ASSERT_EQ(Save(*top), S_OK);
  // top, bolt, sub and nut; bolt's second occurrence finds it, by its part number and file.
  EXPECT_THAT(TextsOf("Info.EltStored"), SizeIs(4));
  EXPECT_THAT(TextsOf("Info.EltFound"), ElementsAre(HasSubstr("bolt/parts/bolt.VRNPart")));
  // The counts come from the outside in: top has 3 occurrences, then sub has 1. The parts have
  // none and are not mentioned.
  EXPECT_THAT(TextsOf("Info.NbInstances"), ElementsAre(HasSubstr("3"), HasSubstr("1")));
  // One search for each of the two parts, both exact.
  EXPECT_THAT(TextsOf("Info.RepExacte"), SizeIs(2));
  EXPECT_THAT(TextsOf("Info.RepTessellee"), IsEmpty());
  const Texts said = WalkSaid();
  // The line below steps back two from the end, which is valid only with at least two keys; hence
  // an assertion that stops the test.
  ASSERT_GE(said.size(), 2u);
  EXPECT_THAT(Texts(said.end() - 2, said.end()), ElementsAre("Info.PSOK", "Info.GeomOK"));
  // The document lives in memory alone: its product is named, not a file.
  EXPECT_THAT(MessageTexts(journal, "VRNProductStructureTranslator.Info.ProductProcessing"),
              ElementsAre(EndsWith("structure of top.")));
}

TEST_F(WalkTest, WithoutCommentaryOnlyTheDocumentWalkedIsNamed) {
  const VRNDocument_var top = BoltsAndSub();
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_THAT(WalkSaid(), IsEmpty());
  EXPECT_THAT(MessageTexts(journal, "VRNProductStructureTranslator.Info.ProductProcessing"),
              SizeIs(1));
}

// This test drives the output component itself, because Save has no way to pass options. The
// options must be set before Import, since the walk already takes place there.
TEST_F(WalkTest, TheWritersOptionsLookForMeshesFirstAndLeaveHiddenOccurrencesOut) {
  const Commentary on;
  const VRNReport report(Direction::kExport, "");
  const VRNDocument_var part = NewPart("p");
  VRNDocument_var top = NewAssembly("top");
  Place(top->RootProduct(), part->RootProduct(), {.name = "seen"});
  Place(top->RootProduct(), part->RootProduct(), {.name = "hidden", .shown = false});
  const auto output = VRNInstantiateComponent<VRNIExchangeOutputDocument>("stpexpxml");
  ASSERT_TRUE(output);
  ASSERT_EQ(output->Initialize(), S_OK);
  ASSERT_EQ(output->SetConversionOptions(
                {{"Geometry_type", "Tessellated"}, {"ExportHiddenBodiesMode", "False"}}),
            S_OK);
  ASSERT_EQ(output->Import(VRNIExchangeInputDocument_var(top.get())), S_OK);
  ASSERT_EQ(output->SaveAs(folder / "top.stpx"), S_OK);

  const std::string file = folder / "top.stpx";
  EXPECT_EQ(SchemaFindings(file), "");
  // Both occurrences are of the same part, so the count of 1 shows that the hidden one was
  // dropped, and the id below shows which one stayed.
  EXPECT_EQ(XPath(file, "count(//Occurrence)"), "1");
  EXPECT_EQ(XPath(file, "string(//Occurrence/Id/@id)"), "seen");
  EXPECT_THAT(TextsOf("Info.SetOption"), ElementsAre(HasSubstr("Geometry_type=Tessellated"),
                                                     HasSubstr("ExportHiddenBodiesMode=False")));
  // The part has no mesh, so its exact geometry is looked for next.
  Texts search = WalkSaid();
  // Only the searches for a representation are kept; their order is what the Geometry_type option
  // changes.
  std::erase_if(search, [](const std::string& key) { return !key.starts_with("Info.Rep"); });
  EXPECT_THAT(search, ElementsAre("Info.RepTessellee", "Info.RepExacte"));
}

// Saving hands the writer no options, so an XML file keeps what the Part 21 export leaves out.
TEST_F(WalkTest, SavingAsXmlKeepsHiddenOccurrencesAndTheHelpSaysSo) {
  // The setting is switched on so that the two occurrences counted below prove that the XML export
  // does not follow it.
  writing.shown_only = true;
  const VRNDocument_var part = NewPart("p");
  VRNDocument_var top = NewAssembly("top");
  Place(top->RootProduct(), part->RootProduct(), {.name = "seen"});
  Place(top->RootProduct(), part->RootProduct(), {.name = "hidden", .shown = false});
  ASSERT_EQ(Save(*top), S_OK);
  EXPECT_EQ(XPath(folder / "top.stpx", "count(//Occurrence)"), "2");
  const VRNDocument_var back = Reopen();
  ASSERT_TRUE(back);
  // The hidden occurrence survives the way back too: p stands twice under top.
  EXPECT_EQ(TreeOf(back->RootProduct()), "top(p,p)");

  const ProgramResult help = RunPelorin({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.out, HasSubstr("not in AP242 XML, which keeps them"));
}

// Two reasons for leaving a child out run through the same checks: a document that is not there,
// and a second product with a part number already in use. Either way the good occurrence a1 must
// stay.
TEST_F(WalkTest, AChildLeftOutCostsOnlyItsOccurrenceWhereverItStands) {
  const VRNDocument_var first = NewPart("A", 10);
  const VRNDocument_var second = NewPart("A", 20);
  // Both parts are numbered "A" and would otherwise have the same path as well. The new path makes
  // the second one a different product instead of another occurrence of the first.
  second->Rename("/elsewhere/A.VRNPart");
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing document" : "part number taken");
    // Each pass has its own journal and folder, so the severity, the message count and the list of
    // files below are those of one case.
    const Journal own;
    const Scratch here;
    VRNDocument_var top = NewAssembly("top");
    Place(top->RootProduct(), first->RootProduct(), {.name = "a1"});
    if (missing) {
      // A null child with a reference path stands for an occurrence whose document could not be
      // found.
      top->RootProduct().AddInstance(nullptr, {.reference_path = "gone.VRNPart"});
    } else {
      Place(top->RootProduct(), second->RootProduct(), {.name = "a2"});
    }
    ASSERT_EQ(SaveDocument(*top, here / "top.stpx"), S_OK);
    // One part file is written, for the first A. Saving still returns S_OK, and the loss shows
    // only in the journal, as a defect.
    EXPECT_THAT(here.Files(), ElementsAre("A_Rep.stp", "top.stpx"));
    EXPECT_EQ(XPath(here / "top.stpx", "count(//Occurrence)"), "1");
    EXPECT_EQ(own.Worst(), Severity::kDefect);
    EXPECT_THAT(MessageTexts(own, missing ? "VRNStepMsg.Exp.MissingDocument"
                                          : "VRNStepMsg.Exp.stpx.DuplicatedProduct"),
                SizeIs(1));
  }
}

// The part has neither exact geometry nor a mesh. It keeps its place in the structure, but gets no
// file and no DocumentAssignment that would point to one.
TEST_F(WalkTest, APartWithoutGeometryIsWrittenAfterEveryKindWasLookedFor) {
  VRNDocument_var empty = VRNDocumentServices::New(kPartType);
  empty->Rename("/parts/empty.VRNPart");
  empty->RootProduct().Properties().part_number = "empty";
  VRNDocument_var top = NewAssembly("top");
  Place(top->RootProduct(), empty->RootProduct(), {.name = "e"});
  {
    // The inner scope ends the commentary right after saving; the journal keeps what was said for
    // the checks below.
    const Commentary on;
    ASSERT_EQ(Save(*top), S_OK);
  }
  EXPECT_THAT(folder.Files(), ElementsAre("top.stpx"));
  EXPECT_EQ(XPath(folder / "top.stpx", "count(//Part[Name/CharacterString='empty'])"), "1");
  EXPECT_EQ(XPath(folder / "top.stpx", "count(//DocumentAssignment)"), "0");
  Texts search = WalkSaid();
  std::erase_if(search, [](const std::string& key) {
    return !key.starts_with("Info.Rep") && !key.starts_with("Error.");
  });
  // Without options the exact geometry is looked for first and the mesh second, the reverse of the
  // order under Geometry_type=Tessellated. The two errors come only after both searches have
  // failed.
  EXPECT_THAT(search, ElementsAre("Info.RepExacte", "Info.RepTessellee",
                                  "Error.GetGeomRepresentation", "Error.ADKO"));
}

TEST_F(WalkTest, AnInputThatIsNoDocumentFailsTheWalk) {
  const Commentary on;
  const VRNReport report(Direction::kExport, "");
  const auto output = VRNInstantiateComponent<VRNIExchangeOutputDocument>("stpexpxml");
  ASSERT_TRUE(output);
  output->Initialize();
  EXPECT_EQ(output->Import(nullptr), E_FAIL);
  // The list of keys is not filtered here, so the walk may say nothing beyond these two messages.
  EXPECT_THAT(WalkSaid(), ElementsAre("Info.NoPS", "Error.GeomKO"));
}

}  // namespace
}  // namespace pelorin

/*
 * Saves assemblies in each assembly mode and checks which files appear, how they refer to one
 * another, and whether the whole opens again. The rig with its cart runs through a table of
 * expected files, one entry for each mode, and further tests cover clashing names, deep or heavily
 * shared trees, validation properties and failures. Most tests follow one path: set "writing",
 * save, look at the files, reset "writing" and reopen. The reset comes before reopening so that
 * the reader gets no help from the settings the file was written with. Opening is judged by the
 * number of solids and their common centroid, which together show a lost or misplaced part.
 */
#include <cmath>
#include <cstdio>
#include <optional>

#include "export_fixture.h"
#include "host/base/files.h"
#include "host/document/totals.h"
#include "support/imported.h"
#include "support/step_builder.h"

namespace pelorin {
namespace {

using namespace ::testing;
using enum AssemblyMode;

// The rig of four bolts, and a cart that has a document of its own and carries one wheel.
VRNDocument_var RigWithCart() {
  // Part numbers and storage names differ on purpose of the table below: "cart" is stored as
  // "trolley" and "wheel" as "w". The names of the written files thus tell which of the two a mode
  // goes by. The bolt has the same name in both.
  const VRNDocument_var cart = NewDocument(kProductType, "cart", "/assemblies/trolley.VRNProduct");
  Place(cart->RootProduct(), NewPart("wheel", "/parts/w.VRNPart"), {.name = "wheel.1"});
  VRNDocument_var rig = TwoPairsOfBolts();
  // The wheel's own centre (5, 10, 15) plus this shift gives (10, 20, 65), the common centre of
  // the four bolts. Losing the wheel would therefore leave the centroid as it is, and the count of
  // solids has to reveal it.
  Place(rig->RootProduct(), cart, {.name = "cart.1", .placement = Shifted({5, 10, 50})});
  return rig;
}

// A chain of `levels` assemblies down to a box, each placing the next `uses` times, shifted by
// 1 mm along x and then by 10 mm more for each further use.
VRNDocument_var Chain(int levels, int uses) {
  VRNDocument_var top = NewAssembly("top");
  const VRNDocument_var box = NewPart("box");
  VRNProduct* parent = &top->RootProduct();
  for (int level = 1; level <= levels; ++level) {
    // A level's product is made once and placed several times, so the tree grows by one product a
    // level while its occurrences multiply. The last level has no product and places the box
    // itself.
    const auto child = level < levels ? New<VRNProduct>(*top, Concat("level", level)) : nullptr;
    for (int use = 0; use < uses; ++use) {
      // With two uses the shifts are 1 and 11. Two such levels put the four boxes at 2, 12, 12 and
      // 22.
      const Occurrence occurrence{.name = Concat("level", level, ".", use),
                                  .placement = Shifted({1. + 10 * use, 0, 0})};
      if (child)
        parent->AddInstance(child.get(), occurrence);
      else
        Place(*parent, box, occurrence);
    }
    // After the last level this is null, but the loop ends there and does not use it.
    parent = child.get();
  }
  return top;
}

// The wheel's centre, (10, 20, 65), is that of the bolts.
constexpr VRNMathPoint kCentre{10, 20, 65};

// The expected files are compared as a whole map, so a file too many fails the test as surely as
// one too few.
struct ModeCase {
  AssemblyMode mode;
  // Every file, and for a STEP file what it refers to.
  std::map<std::string, Texts> files;
};

// GoogleTest finds this by its name and shows the mode's number in place of the raw bytes of the
// struct.
void PrintTo(const ModeCase& test, std::ostream* out) { *out << static_cast<int>(test.mode); }

// In this table a STEP file that refers on to other files is announced with "CC6", and one that
// refers to nothing without it. That is why bolt.stp gains the suffix under kShattered, where it
// points to bolt.VRNPart. Under kNestedInline the pair has no file, so the root's file refers to
// the bolt directly. Under kNativeDocuments the parts are written too, but no external reference
// leads to them.
const ModeCase kModes[] = {
    {kFilePerPart,
     {{"out.stp", {"bolt.stp as STEP AP214", "w.stp as STEP AP214"}},
      {"bolt.stp", {}},
      {"w.stp", {}}}},
    {kNativeDocuments, {{"out.stp", {}}, {"bolt.VRNPart", {}}, {"w.VRNPart", {}}}},
    {kNativeReferences,
     {{"out.stp", {"bolt.VRNPart as Varnel Nyro", "w.VRNPart as Varnel Nyro"}},
      {"bolt.VRNPart", {}},
      {"w.VRNPart", {}}}},
    {kNested,
     {{"out.stp", {"pair.stp as STEP AP214 CC6", "cart.stp as STEP AP214 CC6"}},
      {"pair.stp", {"bolt.stp as STEP AP214"}},
      {"cart.stp", {"w.stp as STEP AP214"}},
      {"bolt.stp", {}},
      {"w.stp", {}}}},
    {kNestedInline,
     {{"out.stp", {"bolt.stp as STEP AP214", "cart.stp as STEP AP214 CC6"}},
      {"cart.stp", {"w.stp as STEP AP214"}},
      {"bolt.stp", {}},
      {"w.stp", {}}}},
    // Neither bolt.stp nor cart.stp is there to be named.
    {kRootOnly, {{"out.stp", {}}}},
    {kNestedNative,
     {{"out.stp", {"pair.stp as STEP AP214 CC6", "trolley.stp as STEP AP214 CC6"}},
      {"pair.stp", {"bolt.VRNPart as Varnel Nyro"}},
      {"trolley.stp", {"w.VRNPart as Varnel Nyro"}},
      {"bolt.VRNPart", {}},
      {"w.VRNPart", {}}}},
    {kShattered,
     {{"out.stp", {"pair.stp as STEP AP214 CC6", "trolley.stp as STEP AP214 CC6"}},
      {"pair.stp", {"bolt.stp as STEP AP214 CC6"}},
      {"trolley.stp", {"w.stp as STEP AP214 CC6"}},
      {"bolt.stp", {"bolt.VRNPart as Varnel Nyro"}},
      {"w.stp", {"w.VRNPart as Varnel Nyro"}},
      {"bolt.VRNPart", {}},
      {"w.VRNPart", {}}}},
};

class EveryMode : public ExportTest, public WithParamInterface<ModeCase> {
 protected:
  // The mode is in place before the test's body runs. Assigning to "writing" in the body drops it
  // again, so that has to wait until the document is saved.
  EveryMode() { writing.assembly_mode = GetParam().mode; }

  HRESULT Save(const VRNDocument_var& document, const std::string& name = "out.stp") {
    return SaveDocument(*document, folder / name);
  }
  bool LeavesPartsOut() const { return GetParam().mode == kRootOnly; }
};

TEST_P(EveryMode, WritesItsFilesAndRefersToThem) {
  writing.schema = StepEdition::kAp214;
  ASSERT_EQ(Save(RigWithCart()), S_OK);
  // Leaving out the geometry still counts as a successful save, but it is reported as a defect. No
  // other mode may report more than information.
  EXPECT_EQ(journal.Worst(), LeavesPartsOut() ? Severity::kDefect : Severity::kInformation);
  ExpectConformance();

  std::map<std::string, Texts> files;
  for (const std::string& file : folder.Files()) {
    // Native files are not STEP files and cannot be read by WrittenFile, so they stand in the map
    // with an empty list.
    files[file] = file.ends_with(".stp") ? Read(file).References() : Texts();
  }
  EXPECT_EQ(files, GetParam().files);
  if (GetParam().mode == kNativeDocuments) {
    // In this mode the parts are named by DOCUMENT entities, which References() does not look at.
    EXPECT_THAT(Read().Each("DOCUMENT", "NAME"), ElementsAre("bolt.VRNPart", "w.VRNPart"));
  }
}

TEST_P(EveryMode, OpensWholeInInchesCompressedAndMoved) {
  if (LeavesPartsOut()) return;
  writing.unit = OutputUnit::kInch;
  settings.validation = {.level = ValidationSettings::kOn, .assembly_properties = true};
  VRNCreateDirectory(folder / "here");
  ASSERT_EQ(Save(RigWithCart(), "here/out.stpZ"), S_OK);
  // The folder is renamed before anything is opened, so the parts are found only if the references
  // do not depend on where the files were written.
  ASSERT_EQ(std::rename((folder / "here").c_str(), (folder / "there").c_str()), 0);

  writing = {};
  const VRNDocument_var back = Reopen("there/out.stpZ");
  ASSERT_TRUE(back);
  // Four bolts and one wheel.
  EXPECT_EQ(CountContent(*back).solids, 5);
  EXPECT_THAT(MeasureContent(*back).centroid, IsNear(kCentre));
  EXPECT_LT(journal.Worst(), Severity::kDefect) << journal.messages.back().text;
}

TEST_P(EveryMode, NoNameLeavesTheFolderOrLosesAPart) {
  if (LeavesPartsOut()) return;
  const VRNDocument_var assembly = NewAssembly("a");
  // Each child is a trap for file names. One number climbs out of the folder, another differs from
  // the root's "out" in case alone, and two different parts are both stored as Bolt.VRNPart.
  const auto escaping = New<VRNProduct>(*assembly, "../x");
  const auto namesake = New<VRNProduct>(*assembly, "OUT");
  Place(*escaping, NewPart("left", "/a/Bolt.VRNPart"));
  Place(*namesake, NewPart("right", "/b/Bolt.VRNPart"), {.placement = Shifted({60, 0, 0})});
  assembly->RootProduct().AddInstance(escaping.get());
  assembly->RootProduct().AddInstance(namesake.get());
  const std::pair<std::string, std::string> parts[] = {
      {"left", "/c/out.VRNPart"}, {"odd", "/a!b.VRNPart"}, {"/tmp/y", ""}, {"..\\z", ""}};
  for (const auto& [part_number, storage_name] : parts) {
    const VRNDocument_var part = NewPart(part_number);
    // The name is set after the part is made, because NewPart would replace an empty one by a
    // default path. The last two parts really have no storage name, and their part numbers contain
    // path separators.
    part->Rename(storage_name);
    Place(assembly->RootProduct(), part);
  }
  // Saving one folder down keeps a name that begins with "../" within the test's folder, where
  // Files() can see it.
  VRNCreateDirectory(folder / "in");
  ASSERT_EQ(Save(assembly, "in/out.stp"), S_OK);
  EXPECT_THAT(folder.Files(), Each(MatchesRegex("in/[^/]*")));

  writing = {};
  const VRNDocument_var back = Reopen("in/out.stp");
  ASSERT_TRUE(back);
  EXPECT_EQ(CountContent(*back).solids, 6);
  // One of the six equal boxes is shifted by 60, so their common centre moves by 60 / 6 = 10.
  EXPECT_THAT(MeasureContent(*back).centroid, IsNear(kBoxCentre + VRNMathVector{10, 0, 0}));
}

TEST_P(EveryMode, TheFirstEditionOfAp203DoesWithoutReferences) {
  writing.schema = StepEdition::kAp203;
  ASSERT_EQ(Save(RigWithCart()), S_OK);
  ExpectConformance();
  // The same number of files is written as under AP214, even though the root's file may not refer
  // to them.
  EXPECT_EQ(folder.Files().size(), GetParam().files.size());
  const bool names_native_parts =
      GetParam().mode == kNativeDocuments || GetParam().mode == kNativeReferences;
  // The message has to be absent in exactly these two modes and present in all the others.
  EXPECT_EQ(Said("NoExternalReferences").empty(), names_native_parts);

  const WrittenFile file = Read();
  const SdaiAppInstance* classification = file.All("CC_DESIGN_SECURITY_CLASSIFICATION").at(0);
  // One classification covers every occurrence of the file and one item more.
  EXPECT_EQ(classification->GetAttr("ITEMS").AsAggregate().size(),
            file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE") + 1);
}

INSTANTIATE_TEST_SUITE_P(Export, EveryMode, ValuesIn(kModes), [](const auto& test) {
  return Concat("Mode", static_cast<int>(test.param.mode));
});

TEST_F(ExportTest, TheDeepestAndTheMostSharedAssembliesOpenWholeInEveryMode) {
  for (const AssemblyMode mode : {kOneFile, kFilePerPart, kNativeDocuments, kNativeReferences,
                                  kNested, kNestedInline, kNestedNative, kShattered}) {
    // The first pair goes as deep as an assembly may. The second has 40 levels that each use the
    // next twice, which is 2^40 occurrences of the box, so neither writing nor reading can afford
    // to visit them one by one.
    for (const auto& [levels, uses] : {std::pair{kMaxAssemblyDepth, 1}, std::pair{40, 2}}) {
      const std::string name = Concat(static_cast<int>(mode), "-", levels, "/out.stp");
      VRNCreateDirectory(folder / name.substr(0, name.find('/')));
      writing = {.assembly_mode = mode};
      ASSERT_EQ(SaveDocument(*Chain(levels, uses), folder / name), S_OK) << name;

      writing = {};
      const VRNDocument_var back = Reopen(name);
      ASSERT_TRUE(back) << name;
      // The product binds tighter than the shift: one use gives 1 << 0 = 1 solid, two uses give 1
      // << 40. An int could not hold that, hence the 64-bit one.
      EXPECT_EQ(CountContent(*back).solids, std::uint64_t{1} << (uses - 1) * levels) << name;
      // Each level adds the mean of its shifts: 1 for a single use, (1 + 11) / 2 = 6 for two. Over
      // 40 levels that makes 240.
      const double shift = levels * (1 + 5 * (uses - 1));
      EXPECT_THAT(MeasureContent(*back).centroid, IsNear(kBoxCentre + VRNMathVector{shift, 0, 0}))
          << name;
    }
  }
}

// The stated amounts of that kind over every STEP file of the folder, rounded to 1e-6, in order.
std::vector<double> Stated(const Scratch& folder, std::string_view kind) {
  std::vector<double> amounts;
  for (const std::string& name : folder.Files()) {
    if (!name.ends_with(".stp")) continue;
    const WrittenFile file(folder / name);
    // The extent includes the subtypes, so integer items and measures are found in one pass. They
    // keep their number under different attributes, which is why the type is asked for.
    for (const SdaiAppInstance* item : file.All("REPRESENTATION_ITEM")) {
      if (item->GetAttr("NAME").Text() != kind) continue;
      const bool is_integer = item->GetInstanceTypeName() == "INTEGER_REPRESENTATION_ITEM";
      const double amount = *item->GetAttr(is_integer ? "THE_VALUE" : "VALUE_COMPONENT").AsReal();
      // Rounding lets the tests compare whole vectors for equality, although volumes are computed
      // and may be off in the last digits.
      amounts.push_back(std::round(amount * 1e6) / 1e6);
    }
  }
  std::ranges::sort(amounts);
  return amounts;
}

TEST_F(ExportTest, ValidationPropertiesAreWrittenWithoutColours) {
  struct Case {
    AssemblyMode mode;
    bool assembly_properties;
    // These are numbers of children if assembly properties are on, and volumes otherwise.
    std::vector<double> stated;
    // With assembly properties, the volumes that are still stated.
    std::optional<std::vector<double>> volumes;
  };
  // The bolt has the box's volume, the pair two bolts' and the rig two pairs'. The bolt's own file
  // states it once more. The rig and the pair place two children each; an inner component is
  // stated both in its parent's file and in one of its own. Assembly properties take the place of
  // every measure in the file of the whole assembly, the bolt's too: only its own file keeps it.
  const Case cases[] = {
      {kOneFile, false, {kBoxVolume, 2 * kBoxVolume, 4 * kBoxVolume}},
      {kFilePerPart, false, {kBoxVolume, kBoxVolume, 2 * kBoxVolume, 4 * kBoxVolume}},
      {kOneFile, true, {2, 2}, std::vector<double>{}},
      {kFilePerPart, true, {2, 2}, std::vector<double>{kBoxVolume}},
      {kNested, true, {2, 2, 2}},
      {kNestedInline, true, {2, 2}},
      {kShattered, true, {2, 2, 2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Concat(static_cast<int>(test.mode), ' ', test.assembly_properties));
    // A folder for each case, because Stated() gathers from every STEP file it finds there.
    const Scratch here;
    writing = {.assembly_mode = test.mode, .colours_and_layers = false};
    settings.validation = {.level = ValidationSettings::kOn,
                           .assembly_properties = test.assembly_properties};
    ASSERT_EQ(SaveDocument(*TwoPairsOfBolts(), here / "out.stp"), S_OK);
    ExpectConformance(here);
    EXPECT_EQ(Stated(here, test.assembly_properties ? "number of children" : "volume measure"),
              test.stated);
    // An empty vector demands that no volume is stated at all, while no vector means that this
    // case does not check them.
    if (test.volumes) {
      EXPECT_EQ(Stated(here, "volume measure"), *test.volumes);
    }

    // The journal outlives the case. Without this, the pass of the case before could stand in for
    // a check that did not take place.
    journal.validation = ValidationStatus::kNone;
    writing = {};
    ASSERT_TRUE(OpenFile(here / "out.stp"));
    EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
  }
}

TEST_F(ExportTest, ARootWithoutChildrenIsOneFileInAnyMode) {
  // This mode would split an assembly the furthest, yet here the root holds its own shape and has
  // nothing to split off.
  writing.assembly_mode = kShattered;
  const VRNDocument_var assembly = NewAssembly("a");
  const VRNDocument_var shape = NewDocument(kShapeType, "", "/own.VRNShape");
  shape->content.exact = Box();
  assembly->RootProduct().AttachShape(shape);
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(folder.Files(), ElementsAre("out.stp"));
  EXPECT_EQ(Read().Count("MANIFOLD_SOLID_BREP"), 1);
}

TEST_F(ExportTest, ASecondAssemblyOfOneNumberKeepsItsChildrenInEveryNestedMode) {
  const VRNDocument_var assembly = NewAssembly("a");
  // Two products share the number "kit" but hold different parts, so writing them as one would
  // lose x or y.
  for (const char* content : {"x", "y"}) {
    const auto component = New<VRNProduct>(*assembly, "kit");
    Place(*component, NewPart(content));
    assembly->RootProduct().AddInstance(component.get());
  }
  // Whether the components are written inside the root's file, or in files of their own.
  for (const auto& [mode, inside] : {std::pair{kNested, false},
                                     {kNestedInline, true},
                                     {kRootOnly, true},
                                     {kNestedNative, false},
                                     {kShattered, false}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const Scratch here;
    writing = {.assembly_mode = mode};
    // A fresh journal for each mode, so that the duplicate must be reported exactly once each
    // time.
    const Journal own;
    ASSERT_EQ(SaveDocument(*assembly, here / "out.stp"), S_OK);
    ExpectConformance(here);
    EXPECT_THAT(MessageTexts(own, "VRNStepMsg.Exp.DuplicatedProduct"),
                ElementsAre(HasSubstr("kit. One of them is written as kit_1.")));
    // The root's file alone holds the parts without their geometry, and says so.
    EXPECT_EQ(own.Worst(), mode == kRootOnly ? Severity::kDefect : Severity::kWarning);
    if (inside) {
      EXPECT_THAT(WrittenFile(here / "out.stp").ProductIds(),
                  ElementsAre("a", "kit", "x", "kit_1", "y"));
    } else {
      // In a file of its own, no other product shares its number.
      EXPECT_THAT(WrittenFile(here / "kit_1.stp").ProductIds(), ElementsAre("kit", "y"));
    }
    if (mode == kRootOnly) continue;  // its parts are not written

    writing = {};
    const VRNDocument_var back = OpenFile(here / "out.stp");
    ASSERT_TRUE(back);
    // The second kit is called kit_1 after opening in each of these modes, also where its own file
    // gives the number as "kit".
    EXPECT_EQ(TreeOf(back->RootProduct()), "a(kit(x),kit_1(y))");
    // Worst() covers the reading as well now, so opening may add nothing graver than the warning
    // about the duplicate.
    EXPECT_EQ(own.Worst(), Severity::kWarning);
  }
}

// Each child's file is there beside the root's file, and holds that child.
TEST_F(ExportTest, TheRootsFileNamesChildrenThatAreNotLoadedByTheirPaths) {
  writing.assembly_mode = kRootOnly;
  writing.schema = StepEdition::kAp203e2;
  for (const char* name : {"Bolt", "Wheel", "README"}) {
    StepBuilder file;
    file.Part(name);
    folder.Write(Concat(name, ".stp"), file.Text());
  }
  const VRNDocument_var assembly = NewAssembly("a");
  for (const char* path :
       {"C:\\d\\Bolt.VRNPart", "C:\\d\\Bolt.VRNPart", "/d/Wheel.VRNProduct", "/d.e/README"}) {
    assembly->RootProduct().AddInstance(nullptr, {.reference_path = path});
  }
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(Read().References(),
              ElementsAre("Bolt.stp as STEP AP203", "Wheel.stp as STEP AP203 CC06",
                          "README.stp as STEP AP214 CC6"));
  EXPECT_EQ(Read().Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 4);
  EXPECT_THAT(journal.messages, IsEmpty());
}

TEST_F(ExportTest, AReferenceCarriesTheManagedNameAndOnRequestItsOldIdentifiers) {
  writing.assembly_mode = kFilePerPart;
  const ScopedVariable old_form("VRNDXExtRefOld", "");
  const VRNDocument_var assembly = NewAssembly("a");
  // The name is set on the placed instance. It goes into DOCUMENT_FILE, while the file on disk and
  // its SOURCE_ID still follow the part.
  Place(assembly->RootProduct(), NewPart("p")).Properties().name = "_HBX_42";
  ASSERT_EQ(Export(assembly), S_OK);
  ExpectConformance();
  EXPECT_THAT(Read().Each("DOCUMENT_FILE", "NAME"), ElementsAre("_HBX_42"));
  EXPECT_THAT(Read().Each("EXTERNAL_SOURCE", "SOURCE_ID"), ElementsAre("p.stp"));
}

TEST_F(ExportTest, NativePartsNeverReplaceTheUsersFiles) {
  writing.assembly_mode = kNestedNative;
  folder.Write("p.VRNPart", "the user's");
  const Scratch elsewhere;
  const VRNDocument_var assembly = NewAssembly("a");
  Place(assembly->RootProduct(), NewPart("p"));
  // This shape comes from another folder and is written beside the STEP file under its old name,
  // with its bytes unchanged. The name p.VRNPart is taken by the user's file, so the part becomes
  // p_1.VRNPart.
  PlaceShape(*assembly, "old", VRNDocumentServices::OpenDocument(elsewhere.Write("o.tamb", "old")));
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(Read().References(),
              ElementsAre("p_1.VRNPart as Varnel Nyro", "o.tamb as Varnel Tamb"));
  EXPECT_EQ(ReadWholeFile(folder / "p.VRNPart"), "the user's");
  EXPECT_EQ(ReadWholeFile(folder / "o.tamb"), "old");
}

TEST_F(ExportTest, DocumentsAreNumberedOnFromOneExportToTheNext) {
  writing.assembly_mode = kNativeDocuments;
  ASSERT_EQ(Export(RigWithCart(), "first.stp"), S_OK);
  ASSERT_EQ(Export(RigWithCart(), "second.stp"), S_OK);
  Texts numbers = Read("first.stp").Each("DOCUMENT", "ID");
  const Texts more = Read("second.stp").Each("DOCUMENT", "ID");
  numbers.insert(numbers.end(), more.begin(), more.end());
  ASSERT_THAT(numbers, SizeIs(4));
  // Each export adds a bolt and a wheel. The four numbers are compared with the first one because
  // the count goes on between exports, so where it starts depends on what ran before.
  for (size_t i = 1; i < numbers.size(); ++i) {
    EXPECT_EQ(std::stoi(numbers[i]), std::stoi(numbers[0]) + static_cast<int>(i));
  }
}

TEST_F(ExportTest, APartFileThatCannotBeWrittenFailsTheWholeSave) {
  writing.assembly_mode = kNested;
  folder.Write("out.stp", "old");
  // A folder of this name keeps the wheel's file from being written. The files that could be
  // written must then not stay behind either, and the existing out.stp must keep its content.
  VRNCreateDirectory(folder / "w.stp");
  EXPECT_EQ(SaveDocument(*RigWithCart(), folder / "out.stp"), E_FAIL);
  EXPECT_EQ(journal.Worst(), Severity::kError);
  EXPECT_THAT(folder.Files(), ElementsAre("out.stp"));
  EXPECT_EQ(ReadWholeFile(folder / "out.stp"), "old");
}

}  // namespace
}  // namespace pelorin

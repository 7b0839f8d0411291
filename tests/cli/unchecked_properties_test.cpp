// A verdict says what it left unchecked: geometric validation properties while assembly properties
// are checked in their place, and assembly properties while they are not asked for.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/base/text.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

// The parameters of each message, in the order of its braces, after the file.
std::string Said(std::string_view text, std::initializer_list<std::string_view> parameters) {
  // Each parameter takes the first pair of braces still open, so the parameters must come in the
  // order of the text. One too many finds no braces, and replace then throws std::out_of_range;
  // one too few leaves braces standing in the expected text.
  std::string said(text);
  for (const std::string_view parameter : parameters) {
    const size_t at = said.find("{}");
    said.replace(at, 2, parameter);
  }
  return said;
}

// Takes three parameters: the products and occurrences whose measures were passed over, the kinds
// of assembly property stated, and the number of assemblies that state them.
constexpr std::string_view kGeometricUnchecked =
    "states geometric validation properties of {}, which were not checked: with "
    "--assembly-properties true, the assembly validation properties that it states ({} of {}) are "
    "checked in their place.";
constexpr std::string_view kNothingInTheirPlace =
    "states geometric validation properties of {}, which were not checked, nor was anything in "
    "their place: with --assembly-properties true, the assembly validation properties of its "
    "assemblies are checked instead, and it states none.";
constexpr std::string_view kUncheckedInReference =
    "states geometric validation properties of {}, which were not checked: those of an assembly "
    "whose parts lie in other files are checked only in the file that is opened.";
constexpr std::string_view kAssemblyUnchecked =
    "states assembly validation properties ({}) of {}, which are checked only with "
    "--assembly-properties true.";
// What fills the braces for the kinds: one phrase for both properties together and one for each
// alone, so that a warning is held to naming just what the file states.
constexpr std::string_view kBoth = "the number of children and a notional centroid";
constexpr std::string_view kCount = "the number of children";
constexpr std::string_view kCentroid = "a notional centroid";

// By default nothing is stated, so TwoCubes({}) has bare geometry and structure. true_values picks
// between the true and the false values that the top product states.
struct Stated {
  bool volume = false, children = false, centroid = false;
  bool true_values = true;
};

// Two cubes of 10 mm, at the origin and 20 mm along x: 2000 mm3, 2 children, each of whose
// notional points stands at (10, 10, 10) of its own frame, so that they centre on (20, 10, 10).
// False values are 1 mm3, 3 children and (20, 10, 99).
std::string TwoCubes(const Stated& stated) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
  file.Place(top, cube, {.name = "a"});
  // This occurrence is kept because the volume branch states a centroid on its shape; the first
  // cube's occurrence carries no statement.
  const BuiltOccurrence b =
      file.Place(top, cube, {.name = "b", .in_parent = file.Frame({20, 0, 0})});
  const bool t = stated.true_values;
  if (stated.volume) {
    file.State(top.definition, "geometric validation property",
               file.Measure("VOLUME", t ? 2000 : 1));
    // Only the top product's volume turns false. The cube's 1000 mm3 and the second occurrence's
    // centroid, 20 + 5 = 25 along x, stay true, so a failure in a false case comes from the top's
    // value.
    file.State(cube.definition, "geometric validation property", file.Measure("VOLUME", 1000));
    file.State(b.shape, "geometric validation property", file.Point({25, 5, 5}, "centroid"));
  }
  if (stated.children) {
    file.State(
        top.definition, "assembly validation property",
        file.Add(Concat("INTEGER_REPRESENTATION_ITEM('number of children',", t ? 2 : 3, ")")));
  }
  if (stated.centroid) {
    file.State(top.definition, "assembly validation property",
               file.Point({20, 10, t ? 10. : 99.}, "centroid"));
  }
  return file.Text();
}

TEST(UncheckedProperties, AVerdictNamesTheStatedPropertiesThatItsChecksLeftAside) {
  // With volume set, TwoCubes states a volume of top and of cube and a centroid of one occurrence.
  // The warning counts these, not the occurrences in the file, of which there are two.
  const std::string_view measures = "2 products and 1 occurrence";
  const std::string_view one = "1 assembly";
  struct Case {
    std::string name;
    Stated stated;
    bool assembly_properties;
    int exit_code;
    std::string verdict;
    std::string warning;  // empty for none
  };
  // The rows vary which kinds are stated, whether the option is on and whether the values are
  // true. A false value fails with exit code 3 only where its kind is checked: the false volume
  // gives 3 without the option, but 0 and the verdict none with it. The last row states a false
  // volume and a false centroid; there the centroid alone causes the failure, and the warning
  // still tells that the volume was passed over.
  const std::vector<Case> cases = {
      {"false volume", {.volume = true, .true_values = false}, false, 3, "failed", ""},
      {"false volume, assembly properties",
       {.volume = true, .true_values = false},
       true,
       0,
       "none",
       Said(kNothingInTheirPlace, {measures})},
      {"assembly properties alone",
       {.children = true, .centroid = true},
       false,
       0,
       "none",
       Said(kAssemblyUnchecked, {kBoth, one})},
      {"assembly properties asked for",
       {.children = true, .centroid = true},
       true,
       0,
       "passed",
       ""},
      {"both kinds",
       {.volume = true, .children = true, .centroid = true},
       false,
       0,
       "passed",
       Said(kAssemblyUnchecked, {kBoth, one})},
      {"both kinds, assembly properties",
       {.volume = true, .children = true, .centroid = true},
       true,
       0,
       "passed",
       Said(kGeometricUnchecked, {measures, kBoth, one})},
      {"a count alone",
       {.children = true},
       false,
       0,
       "none",
       Said(kAssemblyUnchecked, {kCount, one})},
      {"a false count alone", {.children = true, .true_values = false}, true, 3, "failed", ""},
      {"a centroid alone",
       {.centroid = true, .true_values = false},
       false,
       0,
       "none",
       Said(kAssemblyUnchecked, {kCentroid, one})},
      {"a false centroid alone", {.centroid = true, .true_values = false}, true, 3, "failed", ""},
      {"a centroid alone in place of a false volume",
       {.volume = true, .centroid = true, .true_values = false},
       true,
       3,
       "failed",
       Said(kGeometricUnchecked, {measures, kCentroid, one})},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    for (const std::string_view extension : {".stp", ".stpZ"}) {
      SCOPED_TRACE(Concat(c.name, ", ", extension));
      // Written afresh for each extension, since gzip without -k removes model.stp once it has
      // packed it.
      const std::string plain = folder.Write("model.stp", TwoCubes(c.stated));
      std::string file = plain;
      if (extension == ".stpZ") {
        // The suffix has no dot, so gzip turns model.stp into model.stpZ; -f lets it replace the
        // one left by the case before, as all cases share the folder.
        ASSERT_EQ(RunProgram({"gzip", "-f", "-S", "Z", plain}).exit_code, 0);
        file += 'Z';
      }
      std::vector<std::string> arguments = {"open", file, "--validate", "--report",
                                            folder / "report.txt"};
      // When the case does not ask for them, the option is left out altogether, so these runs pin
      // the program's default and not an explicit false.
      if (c.assembly_properties)
        arguments.insert(arguments.end(), {"--assembly-properties", "true"});
      const ProgramResult run = RunPelorin(arguments);
      EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
      // The line breaks on both sides hold the match to a whole line, so that no longer verdict
      // passes for this one.
      EXPECT_THAT(run.out, HasSubstr("\nvalidation   " + c.verdict + "\n"));
      const std::string report = ReadWholeFile(folder / "report.txt");
      if (c.warning.empty()) {
        // Both phrases are needed: kAssemblyUnchecked contains only the second of them, and
        // kGeometricUnchecked and kNothingInTheirPlace only the first.
        EXPECT_THAT(run.err, Not(HasSubstr("not checked")));
        EXPECT_THAT(run.err, Not(HasSubstr("checked only")));
      } else {
        const std::string line = Concat("warning: model", extension, ' ', c.warning, '\n');
        EXPECT_THAT(run.err, HasSubstr(line));
        EXPECT_THAT(report, HasSubstr(Concat("<W> model", extension, ' ', c.warning, '\n')));
      }
    }
  }
}

// An AP242 XML file that states the notional centroid of an assembly without its number of
// children has that centroid checked, true or false, as a Part 21 file has with
// --assembly-properties true.
TEST(UncheckedProperties, AnXmlFileHasACentroidCheckedThatItStatesWithoutACount) {
  const Scratch folder;
  const std::string source = folder.Write("source.stp", TwoCubes({}));
  const std::string written = folder / "written.stpx";
  const ProgramResult converted = RunPelorin({"convert", source, written, "--validate"});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  std::string text = ReadWholeFile(written);
  // Cuts the first value assignment out whole, from its opening tag through the end of its closing
  // one; the length is the end position less the start. The assertion after it proves that there
  // was just one, so the count of children is gone and nothing else of that kind remains.
  const size_t count = text.find("<PropertyValueAssignment ");
  ASSERT_NE(count, std::string::npos);
  const std::string_view end = "</PropertyValueAssignment>";
  text.erase(count, text.find(end, count) + end.size() - count);
  ASSERT_THAT(text, Not(HasSubstr("<PropertyValueAssignment ")));
  const std::string_view centroid = "<Coordinates>20 10 10</Coordinates>";
  ASSERT_THAT(text, HasSubstr(centroid));

  for (const auto& [stated, exit_code, verdict] :
       {std::tuple{"20 10 10", 0, "passed"}, std::tuple{"20 10 99", 3, "failed"}}) {
    // A fresh copy for each value, because the second pass must again find 20 10 10 in the text.
    std::string edited = text;
    edited.replace(edited.find(centroid), centroid.size(),
                   Concat("<Coordinates>", stated, "</Coordinates>"));
    const std::string plain = folder.Write("model.stpx", edited);
    EXPECT_EQ(SchemaFindings(plain), "");
    for (const std::string_view extension : {".stpx", ".stpxZ"}) {
      SCOPED_TRACE(Concat(stated, ", ", extension));
      std::string file = plain;
      if (extension == ".stpxZ") {
        ASSERT_EQ(RunProgram({"gzip", "-k", "-f", "-S", "Z", plain}).exit_code, 0);
        file += 'Z';
      }
      // No --assembly-properties here: the centroid of an XML file is checked without being asked
      // for.
      const ProgramResult run = RunPelorin({"open", file, "--validate"});
      EXPECT_EQ(run.exit_code, exit_code) << run.err;
      EXPECT_THAT(run.out, HasSubstr(Concat("\nvalidation   ", verdict, '\n')));
    }
  }
}

// A result of a file per part whose root states a false volume and no assembly properties passes
// on its parts' own files, and says that the root's own measures, and those that it states of
// every product and occurrence below it, were not checked, nor anything in their place. The stand
// has 6 products and 6 occurrences; 2 of its products are assemblies, the root and the spindle,
// which a file per assembly (mode 5) keeps apart.
TEST(UncheckedProperties, EachFileOfAResultSaysWhatItsChecksLeftAside) {
  const Scratch folder;
  const std::string stand = SourceFile("examples/flywheel_stand.stp");
  const std::string measures = folder / "measures/stand.stp";
  const std::string assemblies = folder / "assemblies/stand.stp";
  folder.Write("measures/.keep", "");
  folder.Write("assemblies/.keep", "");
  for (const auto& [target, mode, options] :
       {std::tuple{measures, "2", "false"}, std::tuple{assemblies, "5", "true"}}) {
    const ProgramResult converted =
        RunPelorin({"convert", stand, target, "--validate", "--assembly-mode", mode,
                    "--assembly-properties", options});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
  }
  std::string text = ReadWholeFile(measures);
  // The volume is found by its leading digits, so a change of the example that alters them stops
  // the test here instead of leaving the value true.
  const size_t volume = text.find("VOLUME_MEASURE(1789");
  ASSERT_NE(volume, std::string::npos);
  text.replace(volume, text.find(')', volume) - volume + 1, "VOLUME_MEASURE(1.0)");
  folder.Write("measures/stand.stp", text);

  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string verdict;  // empty where the command prints none
    std::vector<std::string> warnings;
  };
  const std::string geometric = Said(kNothingInTheirPlace, {"6 products and 6 occurrences"});
  // The first row shows that the false volume is seen when geometric properties are checked; the
  // next two pass over it. In the mode 5 rows the spindle's warning stands behind the name of the
  // opened file, as it comes from a file read by reference; with the option on, neither file has
  // anything left to say.
  const std::vector<Case> cases = {
      {{"open", measures, "--validate"}, 3, "failed", {}},
      {{"open", measures, "--validate", "--assembly-properties", "true"},
       0,
       "passed",
       {"warning: stand.stp " + geometric}},
      {{"batch", measures, "--output", folder / "batch", "--validate", "--assembly-properties",
        "true"},
       0,
       "",
       {"warning: stand.stp " + geometric}},
      {{"open", assemblies, "--validate"},
       0,
       "passed",
       {"warning: stand.stp " + Said(kAssemblyUnchecked, {kBoth, "1 assembly"}),
        "warning: stand.stp: spindle.stp " + Said(kAssemblyUnchecked, {kBoth, "1 assembly"})}},
      {{"open", assemblies, "--validate", "--assembly-properties", "true"}, 0, "passed", {}},
  };
  folder.Write("batch/.keep", "");
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& word : c.arguments) command += word + ' ';
    SCOPED_TRACE(command);
    const ProgramResult run = RunPelorin(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (!c.verdict.empty()) {
      EXPECT_THAT(run.out, HasSubstr("\nvalidation   " + c.verdict + "\n"));
    }
    for (const std::string& warning : c.warnings) EXPECT_THAT(run.err, HasSubstr(warning + '\n'));
    if (c.warnings.empty()) {
      EXPECT_THAT(run.err, Not(HasSubstr("not checked")));
      EXPECT_THAT(run.err, Not(HasSubstr("checked only")));
    }
  }
}

// A sub-assembly's file whose parts lie in files of their own is checked when it is opened, and
// not when it is read for a reference from another file. Its stated volume is false: two cubes of
// 10 mm make 2000 mm3.
TEST(UncheckedProperties, AnAssemblyReadForAReferenceSaysThatItsMeasuresAreCheckedWhereItIsOpened) {
  const Scratch folder;
  StepBuilder cube;
  cube.Part("cube");
  folder.Write("cube.stp", cube.Text());
  StepBuilder sub;
  // The part lies in cube.stp, so sub.stp holds no geometry of its own, and its volume can be
  // measured only by following the reference.
  const BuiltProduct assembly = sub.Product("sub"), part = sub.External("cube", "cube.stp");
  sub.Place(assembly, part, {.name = "a"});
  sub.Place(assembly, part, {.name = "b", .in_parent = sub.Frame({20, 0, 0})});
  sub.State(assembly.definition, "geometric validation property", sub.Measure("VOLUME", 1));
  const std::string sub_path = folder.Write("sub.stp", sub.Text());
  StepBuilder root;
  root.Place(root.Product("root"), root.External("sub", "sub.stp"), {.name = "s"});
  const std::string root_path = folder.Write("root.stp", root.Text());

  // The sub-assembly's volume of 1 is false, yet the exit code is 0 and the verdict none: root.stp
  // states nothing of its own, and what sub.stp states is only reported.
  const ProgramResult referred = RunPelorin({"open", root_path, "--validate"});
  EXPECT_EQ(referred.exit_code, 0) << referred.err;
  EXPECT_THAT(referred.out, HasSubstr("\nvalidation   none\n"));
  EXPECT_THAT(referred.err, HasSubstr("warning: root.stp: sub.stp " +
                                      Said(kUncheckedInReference, {"1 product"}) + '\n'));

  // The same file opened by itself is held to its volume, 1 against 2000, and fails.
  const ProgramResult opened = RunPelorin({"open", sub_path, "--validate"});
  EXPECT_EQ(opened.exit_code, 3) << opened.err;
  EXPECT_THAT(opened.out, HasSubstr("\nvalidation   failed\n"));
  EXPECT_THAT(opened.err, Not(HasSubstr("not checked")));
}

}  // namespace
}  // namespace pelorin

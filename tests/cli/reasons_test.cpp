// Each message gives the reason that belongs to what failed, and what would make it work.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

// Why the system refuses to make the folder, as it says itself; empty when it makes it.
std::string WhyNotMade(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) == 0) {
    rmdir(folder.c_str());
    return "";
  }
  return std::strerror(errno);
}

// The reason is that of the first folder that cannot be made, not of the folders below it, which
// are missing only because of it.
TEST(Reasons, AnOutputFolderThatCannotBeMadeIsToldWhyByTheFolderThatRefused) {
  const Scratch folder;
  folder.Write("plain", "a file where a folder is expected");
  std::vector<std::pair<std::string, std::string>> cases = {
      {folder / "plain/x/y", std::strerror(ENOTDIR)}};
  // A file system that takes no new folder even from root, where there is one.
  if (const std::string why = WhyNotMade("/sys/pelorin-test"); !why.empty()) {
    cases.emplace_back("/sys/pelorin-test/x", why);
  }
  for (const auto& [output, why] : cases) {
    SCOPED_TRACE(output);
    const ProgramResult result =
        RunPelorin({"batch", kStand, "--output", output, "--report", folder / "report.txt"});
    EXPECT_EQ(result.exit_code, 1);
    const std::string said = Concat("cannot make the folder ", output, ": ", why, '.');
    EXPECT_THAT(result.err, HasSubstr(said));
    EXPECT_THAT(ReadWholeFile(folder / "report.txt"), HasSubstr(said));
  }

  // Below a read-only folder, which stops even a program that runs as root.
  VRNCreateDirectory(folder / "ro");
  const std::string mount =
      Concat("mount -t tmpfs -o ro none '", folder / "ro", "' && exec \"$@\"");
  const ProgramResult result =
      RunProgram({"unshare", "-rm", "sh", "-c", mount, "sh", PelorinProgram(), "batch", kStand,
                  "--output", folder / "ro/a/b"});
  if (result.err.find("unshare") != std::string::npos || result.err.find("mount") == 0) {
    GTEST_SKIP() << "no file system can be mounted here: " << result.err;
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr(Concat("cannot make the folder ", folder / "ro/a/b", ": ",
                                           std::strerror(EROFS), '.')));
}

// A compressed file under a plain name is said to be compressed, with the name that reads it; so
// named, it is read. Made by other programs than ours: gzip, and a zip library.
TEST(Reasons, ACompressedFileUnderAPlainNameIsSaidToBeOneWithTheNameThatReadsIt) {
  const Scratch folder;
  const auto gzipped = [&](const std::string& from, const std::string& name) {
    const ProgramResult packed =
        RunProgram({"sh", "-c", "gzip -c \"$1\" >\"$2\"", "sh", from, folder / name});
    EXPECT_EQ(packed.exit_code, 0) << packed.err;
    return folder / name;
  };
  const auto zipped = [&](const std::string& from, const std::string& name) {
    WriteZip(folder / name, {{"inner", ReadWholeFile(from)}});
    return folder / name;
  };
  const std::string xml = folder / "stand.stpx";
  ASSERT_EQ(RunPelorin({"convert", kStand, xml}).exit_code, 0);
  const std::string gzip_step =
      " is compressed with gzip, not STEP text: a name that ends in "
      ".stpZ reads it.";
  const std::string zip_said =
      " reads it when it holds one file, and one that ends in .stpa when "
      "it holds several.";
  struct Case {
    std::string file;
    std::string said;
    std::string readable_as;  // the name that reads it
  };
  const Case cases[] = {
      {gzipped(kStand, "stand.stp.gz"), gzip_step, "stand_gz.stpZ"},
      {gzipped(kStand, "stand.stp"), gzip_step, "stand.stpZ"},
      {zipped(kStand, "stand.step"),
       " is a zip archive, not STEP text: a name that ends in .stpZ" + zip_said, "stand_zip.stpZ"},
      {gzipped(xml, "packed.stpx"),
       " is compressed with gzip, not XML: a name that ends in .stpxZ reads it.", "packed.stpxZ"},
      {zipped(xml, "zipped.stpx"),
       " is a zip archive, not XML: a name that ends in .stpxZ" + zip_said, "zipped.stpxZ"},
  };
  for (const auto& [file, said, readable_as] : cases) {
    SCOPED_TRACE(file);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"open", file},
          {"convert", file, folder / "out.stp"},
          {"insert", kStand, file, "--output", folder / "out.stp"},
          {"batch", file, "--output", folder / "batch"}}) {
      // Insert takes only files that a STEP type names, and says so of the others.
      if (command.front() == "insert" && file.ends_with(".gz")) continue;
      const ProgramResult result = RunPelorin(command);
      EXPECT_EQ(result.exit_code, 1) << command.front();
      EXPECT_THAT(result.err, HasSubstr("pelorin: error: " + file + said)) << command.front();
      EXPECT_THAT(result.err, Not(HasSubstr("ISO-10303-21;")));
    }
    const std::string renamed = folder / readable_as;
    ASSERT_EQ(rename(file.c_str(), renamed.c_str()), 0);
    const ProgramResult read = RunPelorin({"open", renamed});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_THAT(read.out, HasSubstr("solids       5"));
  }

  // A part's file that an assembly refers to is said to be compressed too, and by its own name.
  const Scratch parts;
  ASSERT_EQ(RunPelorin({"convert", kStand, parts / "stand.stp", "--assembly-mode", "2"}).exit_code,
            0);
  const std::string plate = parts / "plate.stp";
  gzipped(plate, "plate.stp");
  ASSERT_EQ(rename((folder / "plate.stp").c_str(), plate.c_str()), 0);
  const ProgramResult opened = RunPelorin({"open", parts / "stand.stp"});
  EXPECT_EQ(opened.exit_code, 3);
  EXPECT_THAT(opened.err, HasSubstr(plate + gzip_step));
}

// The warning that no schema is found keeps its text, and a line after it says which file was
// looked for and where: put there, it checks the file.
TEST(Reasons, AnXmlSchemaThatIsNotFoundIsNamedWithWhereItIsLookedFor) {
  const Scratch folder;
  const std::string xml = folder / "stand.stpx";
  ASSERT_EQ(RunPelorin({"convert", kStand, xml}).exit_code, 0);
  const Scratch runtime;
  const std::string wanted = "resources/STEPAP242_XSD/Ed1/TC1/bom.xsd";
  const ProgramResult unchecked = RunPelorin({"open", xml, "--runtime-folders", runtime.Path()});
  EXPECT_EQ(unchecked.exit_code, 0) << unchecked.err;
  EXPECT_THAT(unchecked.err,
              HasSubstr("pelorin: warning: stand.stpx: XSD file not accessible, the validation "
                        "will not be performed.\npelorin: warning: stand.stpx: The schema is "
                        "looked for as " +
                        wanted + " below each runtime folder (" + runtime.Path() + ", "));
  EXPECT_THAT(unchecked.err, HasSubstr("); put it there, with the files that it includes, to have "
                                       "the file checked against it.\n"));

  // A schema of the written file's namespace that takes any content, in the place named.
  runtime.Write(wanted, R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="http://standards.iso.org/iso/ts/10303/-3001/-ed-2/tech/xml-schema/bo_model">
  <xs:element name="Uos"><xs:complexType>
    <xs:sequence><xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
    <xs:anyAttribute processContents="skip"/>
  </xs:complexType></xs:element>
</xs:schema>
)");
  const ProgramResult checked = RunPelorin({"open", xml, "--runtime-folders", runtime.Path()});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.err, "");
  // A schema that the file breaks, which takes one element below the root, checks it there.
  runtime.Write(wanted, ReplaceAll(ReadWholeFile(runtime / wanted), "maxOccurs=\"unbounded\"",
                                   "maxOccurs=\"1\""));
  const ProgramResult broken = RunPelorin({"open", xml, "--runtime-folders", runtime.Path()});
  EXPECT_THAT(broken.err, ContainsRegex("stand.stpx, line [0-9]+: .*This element is not expected"));
}

}  // namespace
}  // namespace pelorin

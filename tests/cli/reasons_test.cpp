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
  ASSERT_EQ(symlink("nowhere/deeper", (folder / "broken").c_str()), 0);
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  const std::string broken = folder / "broken is a link to nowhere/deeper, which does not exist";
  std::vector<std::pair<std::string, std::string>> cases = {
      {folder / "plain/x/y", std::strerror(ENOTDIR)},
      {folder / "broken", broken},
      {folder / "broken/x", broken},
      {folder / "loop", std::strerror(ELOOP)},
      {folder / "loop/x", std::strerror(ELOOP)}};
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
  // A conversion's target and a report, in a folder that the link leads to, are told the same.
  for (const auto& [link, why] : {std::pair{folder / "broken", broken},
                                  {folder / "loop", std::string(std::strerror(ELOOP))}}) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"convert", kStand, link + "/out.stp"},
          {"open", kStand, "--report", link + "/report.txt"}}) {
      const ProgramResult result = RunPelorin(command);
      EXPECT_EQ(result.exit_code, 1) << command.back();
      EXPECT_THAT(result.err, HasSubstr(Concat("Cannot write ", command.back(), ": ", why, '.')));
    }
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

// A folder that lets the run look into it and write, by its mode, but takes no new file (as /sys
// does, even for root) fails each file before it is read, as a conversion's target does.
TEST(Reasons, ABatchIntoAFolderThatTakesNoFileFailsBeforeReadingAnyInput) {
  const Scratch folder;
  const std::string unreadable = folder.Write("garbage.stp", "not a STEP file");
  bool tried = false;
  for (const std::string output : {"/sys", "/proc"}) {
    if (access(output.c_str(), W_OK | X_OK) != 0) continue;
    tried = true;
    SCOPED_TRACE(output);
    const ProgramResult result = RunPelorin({"batch", unreadable, "--output", output});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr("pelorin: error: Cannot write " + output + "/garbage."));
    EXPECT_THAT(result.err, Not(HasSubstr("ISO-10303-21")));
    const ProgramResult converted = RunPelorin({"convert", unreadable, output + "/garbage.stp"});
    EXPECT_THAT(converted.err, HasSubstr("pelorin: error: Cannot write " + output + "/garbage."));
  }
  if (!tried) GTEST_SKIP() << "no folder here takes no file while its mode lets this user write";
}

// A file of another kind than its name says is told what it is, and which name reads it.
TEST(Reasons, AFileOfAnotherKindThanItsNameIsToldWhatItIs) {
  const Scratch folder;
  const std::string xml = folder / "stand.stpx";
  ASSERT_EQ(RunPelorin({"convert", kStand, xml}).exit_code, 0);
  const auto packed = [&](const std::string& program, const std::string& from,
                          const std::string& name) {
    const ProgramResult result =
        RunProgram({"sh", "-c", program + " -c \"$1\" >\"$2\"", "sh", from, folder / name});
    return result.exit_code == 0 ? folder / name : "";
  };
  const std::string zip_of_two = folder / "two.stpZ";
  WriteZip(zip_of_two, {{"a.stp", ReadWholeFile(kStand)}, {"b.stp", ReadWholeFile(kStand)}});
  const std::pair<std::string, std::string> cases[] = {
      {folder.Write("step.stpx", ReadWholeFile(kStand)),
       " is STEP text, not XML: a name that ends in .stp reads it."},
      {packed("gzip", kStand, "step.stpxZ"),
       " is STEP text, not XML: a name that ends in .stpZ reads it."},
      {folder.Write("xml.stp", ReadWholeFile(xml)),
       " is XML, not STEP text: a name that ends in .stpx reads it."},
      {packed("gzip", xml, "xml.stpZ"),
       " is XML, not STEP text: a name that ends in .stpxZ reads it."},
      {folder.Write("empty.stp", ""), " is empty."},
      {folder.Write("empty.stpx", ""), " is empty."},
      {folder.Write("blank.stp", "  \n\n\t\n"), " holds only blanks."},
      {folder.Write("blank.stpx", "  \n\n\t\n"), " holds only blanks."},
      {packed("bzip2", kStand, "bzip2.stp"),
       " is compressed with bzip2, which Pelorin does not read: unpacked, a name that ends in .stp"
       " reads it."},
      {packed("xz", xml, "xz.stpx"),
       " is compressed with xz, which Pelorin does not read: unpacked, a name that ends in .stpx"
       " reads it."},
      {packed("zstd", kStand, "zstd.stp"),
       " is compressed with zstd, which Pelorin does not read: unpacked, a name that ends in .stp"
       " reads it."},
      {packed("gzip", kStand, "gzip.stpa"),
       ": it is not a sound zip archive: it is compressed with gzip, and a name that ends in .stpZ"
       " or .stpxZ reads it."},
      {zip_of_two,
       ": it is neither a sound gzip file nor a zip archive of one file: it is a zip archive of 2"
       " files, which a name that ends in .stpa reads."},
  };
  for (const auto& [file, said] : cases) {
    if (file.empty()) continue;  // the program that packs it is not here
    SCOPED_TRACE(file);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"open", file}, {"batch", file, "--output", folder / "batch"}}) {
      const ProgramResult result = RunPelorin(command);
      EXPECT_EQ(result.exit_code, 1) << command.front();
      EXPECT_THAT(result.err, HasSubstr(file + said)) << command.front();
    }
  }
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
      EXPECT_THAT(result.err, HasSubstr(Concat("pelorin: error: ", file, said))) << command.front();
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
  // Named twice, in two ways, the folder is looked in, and listed, once.
  const ProgramResult unchecked =
      RunPelorin({"open", xml, "--runtime-folders", runtime.Path() + ";" + runtime.Path() + "/./"});
  EXPECT_EQ(unchecked.exit_code, 0) << unchecked.err;
  EXPECT_THAT(unchecked.err, Not(HasSubstr(runtime.Path() + ", " + runtime.Path())));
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

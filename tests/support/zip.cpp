/*
 * Packs entries into an archive by handing names, modes and the paths of temporary content files
 * to a Python script, so the contents themselves stay off the command line.
 */
#include "support/zip.h"

#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  constexpr const char* kScript = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for name, source, mode in zip(*[iter(sys.argv[2:])] * 3):
        entry = zipfile.ZipInfo(name)
        entry.external_attr = int(mode, 8) << 16
        archive.writestr(entry, open(source, "rb").read(), zipfile.ZIP_DEFLATED)
)";
  const Scratch sources;
  std::vector<std::string> command{"python3", "-c", kScript, path};
  for (const ZipEntry& entry : entries) {
    // The command has 4 words at first and gains 3 per entry, so the files are named 4, 7, 10 and
    // so on, without a clash.
    const std::string source = sources.Write(std::to_string(command.size()), entry.content);
    // Octal Unix modes, which the script shifts into the upper 16 bits of the attributes: 120777
    // is a symbolic link, 100644 a regular file.
    command.insert(command.end(), {entry.name, source, entry.is_link ? "120777" : "100644"});
  }
  const ProgramResult result = RunProgram(command);
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

}  // namespace pelorin

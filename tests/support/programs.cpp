#include "support/programs.h"

#include <sys/wait.h>

#include <cstdlib>

#include "host/base/files.h"
#include "support/test_files.h"

namespace pelorin {

ProgramResult RunProgram(const std::vector<std::string>& command) {
  const Scratch streams;
  std::string line;
  for (const std::string& word : command)
    line += Concat('\'', ReplaceAll(word, "'", "'\\''"), "' ");
  line += Concat("</dev/null >", streams / "out", " 2>", streams / "err");
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          ReadWholeFile(streams / "out"), ReadWholeFile(streams / "err")};
}

std::string PelorinProgram() { return PELORIN_PROGRAM; }

ProgramResult RunPelorin(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), PelorinProgram());
  return RunProgram(arguments);
}

std::string Part21Findings(const std::string& path, const std::string& long_form) {
  const ProgramResult check = RunProgram({"python3", TestData("tools/check_part21.py"),
                                          TestData("express/" + long_form + ".exp"), path});
  return check.exit_code == 0 ? "" : check.out + check.err;
}

}  // namespace pelorin

/*
 * Runs commands through the shell and hands back their exit code and output, which it catches in
 * files of a scratch folder. The two kinds of findings build on this: they run an outside checker
 * on the test data and return what it says as text. WaitForTheHeldRun starts nothing, but polls
 * for a run that is already under way.
 */
#include "support/programs.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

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
  // The shell reports a command killed by signal 9 as exit code 137; the sum gives the same number
  // when the signal ends the process that system() waits for.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          ReadWholeFile(streams / "out"), ReadWholeFile(streams / "err")};
}

std::string PelorinProgram() { return PELORIN_PROGRAM; }

ProgramResult RunPelorin(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), PelorinProgram());
  return RunProgram(arguments);
}

std::string LongFormOf(StepEdition edition) {
  switch (edition) {
    case StepEdition::kAp203:
      return "ap203e1";
    case StepEdition::kAp203Extended:
      return "";
    case StepEdition::kAp203e2:
      return "ap203e2";
    case StepEdition::kAp214:
      return "ap214e1";
    case StepEdition::kAp214e3:
      return "ap214e3";
    case StepEdition::kAp242:
      return "ap242e1";
    case StepEdition::kAp242e2:
      return "ap242e2";
  }
  return "";
}

std::string Part21Findings(const std::string& path, const std::string& long_form) {
  return Part21Findings(std::vector{path}, long_form);
}

std::string Part21Findings(const std::vector<std::string>& paths, const std::string& long_form) {
  // run_path does not run the checker as __main__, but returns its globals, from which the script
  // takes what it needs.
  constexpr char kCheckEach[] = R"py(
import runpy, sys
checker = runpy.run_path(sys.argv[1])
schema = checker["Schema"](sys.argv[2])
for path in sys.argv[3:]:
    for finding, instances in checker["findings"](schema, path).items():
        print(f"{path}: {finding} ({len(instances)}x, first in {instances[0]})")
)py";
  if (!HasTestDataFor("the check against the published long form")) return "";
  std::vector<std::string> command = {"python3", "-c", kCheckEach,
                                      TestData("tools/check_part21.py"),
                                      TestData("express/" + long_form + ".exp")};
  command.insert(command.end(), paths.begin(), paths.end());
  const ProgramResult check = RunProgram(command);
  // Standard error counts too, so a checker that fails with a traceback does not pass for one that
  // found nothing.
  return check.out + check.err;
}

std::string SchemaFindings(const std::string& file) {
  if (!HasTestDataFor("the check against the AP242 XML schema")) return "";
  const std::string xsd = TestData("xsd/bom.xsd");
  const ProgramResult result =
      RunProgram({"env", "XML_CATALOG_FILES=" + TestData("xsd/catalog.xml"), "xmllint", "--nonet",
                  "--noout", "--schema", xsd, file});
  // The exit code decides, since xmllint also writes to standard error when a file is valid.
  return result.exit_code == 0 ? "" : result.err;
}

int WaitForTheHeldRun(const std::string& fifo) {
  for (int tries = 0; tries < 6000; ++tries) {
    // Without a reader, this open fails with ENXIO, so success means that the run has the other
    // end open. Another error ends the wait at once. A child that inherited the descriptor would
    // keep the FIFO open after the caller closes it, hence O_CLOEXEC.
    const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENXIO) return descriptor;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace pelorin

// Runs our command line, and the independent checkers, as a user would.
#pragma once

#include <string>
#include <vector>

#include "host/sdai/editions.h"

namespace pelorin {

struct ProgramResult {
  int exit_code = -1;  // 128 + the signal's number when one ended the program
  std::string out;
  std::string err;
};

ProgramResult RunProgram(const std::vector<std::string>& command);
std::string PelorinProgram();
ProgramResult RunPelorin(std::vector<std::string> arguments);
// Opens the FIFO named in PELORIN_TEST_HOLD_BEFORE_PUBLISHING for writing once a run holds before
// publishing, so that closing it lets the run go on; -1 when none does within a minute.
int WaitForTheHeldRun(const std::string& fifo);

// The published long form that a file written in the edition satisfies, such as "ap242e1"; empty
// for none.
std::string LongFormOf(StepEdition edition);
// What check_part21.py finds in the file against a long form such as "ap242e1"; empty for nothing.
// Both need the test data; without it, they leave their check out and say so (HasTestDataFor).
std::string Part21Findings(const std::string& path, const std::string& long_form);
// The same for several files, with the long form read only once.
std::string Part21Findings(const std::vector<std::string>& paths, const std::string& long_form);

// What breaks the AP242 XML schema, as xmllint says it; empty when the file is valid, or the
// schema is not at hand (which HasTestDataFor says).
std::string SchemaFindings(const std::string& file);

}  // namespace pelorin

#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pelorin::cli {

enum class ExitCode : std::uint8_t {
  kDone = 0,
  kFailed = 1,
  kWrongUsage = 2,
  kDoneWithDefects = 3,  // a check failed, or some geometry or a referenced file is missing
};

enum class Command : std::uint8_t { kOpen, kConvert, kInsert, kBatch };

struct Request {
  Command command = Command::kOpen;
  std::string input;
  std::vector<std::string> files;
  std::string output;
  std::string report;
  std::string settings;
  bool json = false;
};

// Also puts the options into the host's settings. An exit code means that all has been said: help,
// the version, or what is wrong.
std::variant<Request, ExitCode> ParseArguments(int argc, char** argv);

}  // namespace pelorin::cli

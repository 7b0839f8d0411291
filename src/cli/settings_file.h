// A settings file: lines `name = value`, where a name is that of an option without its dashes.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace pelorin::cli {

// Gives each option that the command line left unset the value that the file states, the last
// one where a name comes twice. Throws a CLI::ParseError that names the file and the line.
void ApplySettingsFile(CLI::App& app, const std::string& path);

}  // namespace pelorin::cli

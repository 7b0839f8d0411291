// The name and the explanation of every setting.
#pragma once

#include <CLI/CLI.hpp>

namespace pelorin::cli {

// Declares the options that fill the host's settings.
void AddSettings(CLI::App& app);

}  // namespace pelorin::cli

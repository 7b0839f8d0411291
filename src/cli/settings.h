// The name and the explanation of every setting.
#pragma once

#include <CLI/CLI.hpp>

namespace pelorin::cli {

// Declares the options that fill the host's settings.
void AddSettings(CLI::App& app);

// Warns of each folder of --search-folders and --runtime-folders that does not exist, where
// nothing would then be found.
void SayMissingFolders();

}  // namespace pelorin::cli

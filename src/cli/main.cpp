#include <CLI/CLI.hpp>

#include "host/base/version.h"

int main(int argc, char** argv) {
  CLI::App app("Opens, checks and converts STEP (ISO 10303) files.", "pelorin");
  app.set_version_flag("--version", "pelorin " + std::string(pelorin::Version()));
  CLI11_PARSE(app, argc, argv);
}

#include "cli/arguments.h"

#include <CLI/CLI.hpp>

#include "cli/settings.h"
#include "host/base/version.h"
#include "host/step/commands.h"
#include "host/step/options.h"

namespace pelorin::cli {
namespace {

constexpr const char* kExitCodes = R"(Exit codes:
  0  done
  1  failed or interrupted; an existing target is untouched
  2  wrong usage
  3  done, but a validation check failed, or some geometry or a referenced file is missing)";

void AddCommands(CLI::App& app, Request& request) {
  const auto add = [&](const char* name, Command command, const char* help) {
    return app.add_subcommand(name, help)
        ->callback([&request, command] { request.command = command; })
        ->footer("The options of `pelorin --help` apply too.");
  };
  const CLI::Validator writable(
      [](const std::string& path) -> std::string {
        if (IsSaveTarget(path)) return "";
        return path + " ends in none of .stp .step .stpZ .stpx .stpxZ .VRNPart .VRNProduct .wvr";
      },
      "");

  CLI::App* open = add("open", Command::kOpen, "Import; show the product tree and the totals");
  open->add_option("FILE", request.input, "A STEP file or a native document")->required();
  open->add_flag("--json", request.json, "Print one JSON object");

  CLI::App* convert = add("convert", Command::kConvert, "Open, then save as; types by extension");
  convert->add_option("IN", request.input, "A STEP file or a native document")->required();
  convert->add_option("OUT", request.output, "The file to write")->required()->check(writable);

  CLI::App* insert = add("insert", Command::kInsert, "Insert STEP files as components");
  insert->add_option("PRODUCT", request.input, "The assembly to insert into")->required();
  insert->add_option("FILE", request.files, "The STEP files to insert")->required();
  insert->add_option("--output", request.output, "The file to write")->required()->check(writable);

  CLI::App* batch =
      add("batch", Command::kBatch, "Each file to a native document; goes on after a failure");
  batch->add_option("FILE", request.files, "The STEP files to convert")->required();
  batch->add_option("--output", request.output, "The folder to write to")->required();
}

}  // namespace

std::variant<Request, ExitCode> ParseArguments(int argc, char** argv) {
  CLI::App app("Opens, checks and converts STEP (ISO 10303) files.", "pelorin");
  app.set_version_flag("--version", Concat("pelorin ", Version()));
  app.require_subcommand(1)->fallthrough()->footer(kExitCodes);
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.get_formatter()->column_width(44);

  Request request;
  AddCommands(app, request);
  AddSettings(app);
  app.add_option("--report", request.report, "Write the full translation report")
      ->type_name("FILE");
  CLI::Option* const settings =
      app.set_config("--settings", "", "Read options from a file of lines `name = value`")
          ->type_name("FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? ExitCode::kDone : ExitCode::kWrongUsage;
  }
  if (settings->count() > 0) request.settings = settings->as<std::string>();

  if (IsXmlPath(request.output) && app.count("--assembly-mode") == 0) {
    TheStepSettings().writing.assembly_mode = AssemblyMode::kFilePerPart;
  }
  return request;
}

}  // namespace pelorin::cli

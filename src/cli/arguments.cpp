#include "cli/arguments.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "cli/settings.h"
#include "cli/settings_file.h"
#include "cli/terminal.h"
#include "cli/values.h"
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

constexpr const char* kCommands = "open, convert, insert and batch";

void AddCommands(CLI::App& app, Request& request) {
  const auto add = [&](const char* name, Command command, const char* help) {
    return app.add_subcommand(name, help)
        ->callback([&request, command] { request.command = command; })
        ->footer("The options of `pelorin --help` apply too.");
  };
  const CLI::Validator file = NotEmpty("a file name");
  const CLI::Validator writable(
      [file](std::string& path) {
        if (std::string wrong = file(path); !wrong.empty() || IsSaveTarget(path)) return wrong;
        return fmt::format(
            "\"{}\" ends in none of .stp .step .stpZ .stpx .stpxZ .VRNPart .VRNProduct .wvr", path);
      },
      "");

  CLI::App* open = add("open", Command::kOpen, "Import; show the product tree and the totals");
  open->add_option("FILE", request.input, "A STEP file or a native document")
      ->required()
      ->check(file);
  open->add_flag("--json", request.json, "Print one JSON object")->check(FlagValue());

  CLI::App* convert = add("convert", Command::kConvert, "Open, then save as; types by extension");
  convert->add_option("IN", request.input, "A STEP file or a native document")
      ->required()
      ->check(file);
  convert->add_option("OUT", request.output, "The file to write")->required()->check(writable);

  CLI::App* insert = add("insert", Command::kInsert, "Insert STEP files as components");
  insert->add_option("PRODUCT", request.input, "The assembly to insert into")
      ->required()
      ->check(file);
  insert->add_option("FILE", request.files, "The STEP files to insert")->required()->check(file);
  insert->add_option("--output", request.output, "The file to write")->required()->check(writable);

  CLI::App* batch =
      add("batch", Command::kBatch, "Each file to a native document; goes on after a failure");
  batch->add_option("FILE", request.files, "The STEP files to convert")->required()->check(file);
  batch->add_option("--output", request.output, "The folder to write to")
      ->required()
      ->check(NotEmpty("a folder name"));
}

// What is wrong, in our words where those of the parser would not say it.
std::string WhatIsWrong(const CLI::App& app, const CLI::ParseError& error) {
  // The words that no command or option took, in the order given.
  const std::vector<std::string> words = app.remaining(true);
  const std::string_view what = error.what();
  if (app.get_subcommands().empty()) {
    if (!words.empty() && !words.front().starts_with('-')) {
      return fmt::format("\"{}\" is not a command; the commands are {}.", words.front(), kCommands);
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
      return fmt::format("No command was given; the commands are {}.", kCommands);
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    return fmt::format("These words were not expected: {}.", fmt::join(words, " "));
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    const std::string_view option = what.substr(0, what.find(':'));
    // An option at the end of the line, with its value left out, or an option given twice.
    if (what.ends_with(" missing")) return fmt::format("{} needs a value.", option);
    if (what.find("At Most 1") != std::string_view::npos) {
      return fmt::format("{} is given more than once, but takes one value.", option);
    }
  }
  return what.ends_with('.') ? std::string(what) : Concat(what, '.');
}

// The options of the program and of each of its commands, but help and the version.
std::vector<CLI::Option*> Options(CLI::App& app) {
  std::vector<CLI::App*> apps = app.get_subcommands([](CLI::App*) { return true; });
  apps.push_back(&app);
  std::vector<CLI::Option*> options;
  for (CLI::App* each : apps) {
    for (CLI::Option* option : each->get_options()) {
      if (option != each->get_help_ptr() && option != app.get_version_ptr()) {
        options.push_back(option);
      }
    }
  }
  return options;
}

// A flag is given once, as every other option is: of --validate=false --validate=true, neither
// would be sure to count.
void GiveEachFlagOnce(CLI::App& app) {
  for (CLI::Option* option : Options(app)) {
    if (option->get_items_expected_max() == 0) {
      option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }
}

// An option that takes a value leaves it out as --author= or as an empty word, --author '', alike;
// the parser would take the next word for the first, and an empty text for the second. A rule
// that refuses an empty value has said so already.
CLI::ArgumentMismatch ValueLeftOut(const CLI::Option& option) {
  return CLI::ArgumentMismatch(fmt::format("{} needs a value", option.get_name()));
}

void RefuseEqualsWithoutValue(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") return;
    if (!word.starts_with("--") || word.find('=') != word.size() - 1) continue;
    const std::string name(word.substr(0, word.size() - 1));
    for (const CLI::Option* option : Options(app)) {
      if (option->check_lname(name.substr(2)) && option->get_items_expected_max() > 0) {
        throw ValueLeftOut(*option);
      }
    }
  }
}

void RefuseEmptyWords(CLI::App& app) {
  for (const CLI::Option* option : Options(app)) {
    if (option->get_items_expected_max() > 0 &&
        std::ranges::find(option->results(), "") != option->results().end()) {
      throw ValueLeftOut(*option);
    }
  }
}

void SayWrongUsage(const std::string& what) {
  std::fputs(MessageLine({Severity::kError, what}).c_str(), stderr);
  std::fputs("Run pelorin --help for the commands and their options.\n", stderr);
}

}  // namespace

std::variant<Request, ExitCode> ParseArguments(int argc, char** argv) {
  CLI::App app("Opens, checks and converts STEP (ISO 10303) files.", "pelorin");
  app.set_version_flag("--version", Concat("pelorin ", Version()))->check(FlagValue());
  app.require_subcommand(1)->fallthrough()->footer(kExitCodes);
  app.get_formatter()->column_width(44);

  Request request;
  AddCommands(app, request);
  AddSettings(app);
  app.add_option("--report", request.report, "Write the full translation report")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  std::string settings;
  app.add_option("--settings", settings, "Read options from a file of lines `name = value`")
      ->type_name("FILE")
      ->check(ReadableFile())
      ->configurable(false);
  GiveEachFlagOnce(app);
  try {
    RefuseEqualsWithoutValue(app, argc, argv);
    app.parse(argc, argv);
    RefuseEmptyWords(app);
    if (!settings.empty()) ApplySettingsFile(app, settings);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(error);
      return ExitCode::kDone;
    }
    SayWrongUsage(WhatIsWrong(app, error));
    return ExitCode::kWrongUsage;
  }
  request.settings = settings;

  if (IsXmlPath(request.output) && app.count("--assembly-mode") == 0) {
    TheStepSettings().writing.assembly_mode = AssemblyMode::kFilePerPart;
  }
  return request;
}

}  // namespace pelorin::cli

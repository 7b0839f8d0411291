#include "cli/arguments.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/settings.h"
#include "cli/settings_file.h"
#include "cli/signals.h"
#include "cli/terminal.h"
#include "cli/values.h"
#include "host/base/text.h"
#include "host/base/version.h"
#include "host/exchange/messages.h"
#include "host/step/commands.h"
#include "host/step/options.h"

namespace pelorin::cli {
namespace {

constexpr const char* kExitCodes = R"(Exit codes:
  0  done
  1  failed; an existing target is untouched
  2  wrong usage
  3  done, but a validation check failed, or some geometry or a referenced file is missing
An interrupted run dies by its signal: a shell shows 130 for Ctrl-C, 143 for SIGTERM, 129 for
SIGHUP; an existing target is untouched.)";

constexpr const char* kCommands = "open, convert, insert and batch";

// The words after "--", each a file whatever it begins with. The parser would still take such a
// word for an option or a command, so it is given a stand-in, which no word begins with, and each
// command's words turn it back.
class WordsAfterTheMark {
 public:
  static constexpr std::string_view kMark = "\x1e";

  WordsAfterTheMark(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      std::string word = argv[i];
      if (marked_) {
        words_.push_back(std::move(word));
        given_.push_back(Concat(kMark, words_.size() - 1, kMark));
      } else if (word == "--") {
        marked_ = true;
        before_ = given_;
      } else {
        given_.push_back(std::move(word));
      }
    }
    if (!marked_) before_ = given_;
    std::ranges::reverse(given_);
  }

  // The words before "--", in their order, and whether it was given.
  const std::vector<std::string>& Before() const { return before_; }
  bool Marked() const { return marked_; }

  // What the parser is given, the last word first.
  std::vector<std::string>& Given() { return given_; }

  // The text with each stand-in turned back into its word.
  std::string Restored(std::string text) const {
    for (size_t i = 0; i < words_.size(); ++i) {
      text = ReplaceAll(text, Concat(kMark, i, kMark), words_[i]);
    }
    return text;
  }

  // Each command's files are the words again before their rules see them.
  void RestoreIn(CLI::App& app) const {
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
      for (CLI::Option* option : command->get_options()) {
        if (option->get_positional()) {
          option->transform(CLI::Validator(
              [this](std::string& word) {
                word = Restored(word);
                return std::string();
              },
              ""));
        }
      }
    }
  }

 private:
  bool marked_ = false;
  std::vector<std::string> before_;
  std::vector<std::string> words_;
  std::vector<std::string> given_;
};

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

// An option that takes a value leaves it out as --author=, as an empty word, --author '', or as the
// last word before "--", alike; the parser would take the next word for the first and the last,
// and an empty text for the second. A flag given "=" takes true or false after it.
void RefuseValuesLeftOut(CLI::App& app, const std::vector<std::string>& words, bool marked) {
  std::vector<CLI::Option*> options = Options(app);
  options.push_back(app.get_version_ptr());
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (!word.starts_with("--")) continue;
    const bool equals = word.ends_with('=');
    const std::string name(word.substr(2, word.size() - 2 - (equals ? 1 : 0)));
    const bool last = i + 1 == words.size();
    const bool empty_next = !last && words[i + 1].empty();
    for (const CLI::Option* option : options) {
      if (option->get_positional() || !option->check_lname(name)) continue;
      const bool takes_value = option->get_items_expected_max() > 0;
      if (equals && !takes_value) {
        throw CLI::ArgumentMismatch(
            fmt::format("{}= needs a value: true or false", option->get_name()));
      }
      if (takes_value && (equals || empty_next || (last && marked))) {
        throw CLI::ArgumentMismatch(fmt::format("{} needs a value", option->get_name()));
      }
    }
  }
}

// A word as a message shows it: in quotes when it is empty or holds blanks, which would otherwise
// not show where it begins and ends.
std::string Shown(std::string_view word) {
  const bool plain = !word.empty() && word.find_first_of(" \t") == std::string_view::npos;
  return plain ? std::string(word) : Concat('"', word, '"');
}

// A word that begins with a dash but names no option of the program or of any command.
bool IsNoOption(CLI::App& app, std::string_view word) {
  if (word.size() < 2 || !word.starts_with('-')) return false;
  const std::string name(word.substr(0, word.find('=')));
  return std::ranges::none_of(Options(app), [&name](const CLI::Option* option) {
    return name.starts_with("--") ? option->check_lname(name.substr(2))
                                  : option->check_sname(name.substr(1));
  });
}

// What is wrong, in our words where those of the parser would not say it.
std::string WhatIsWrong(CLI::App& app, const CLI::ParseError& error,
                        const WordsAfterTheMark& after) {
  // The words that no command or option took, in the order given.
  const std::vector<std::string> words = app.remaining(true);
  const std::string_view what = error.what();
  if (app.get_subcommands().empty() && !words.empty() && !words.front().starts_with('-') &&
      !words.front().starts_with(WordsAfterTheMark::kMark)) {
    return fmt::format("\"{}\" is not a command; the commands are {}.", words.front(), kCommands);
  }
  // Such as a file whose name begins with a dash, which would otherwise only be missing.
  if (const auto word = std::ranges::find_if(
          words, [&app](const std::string& each) { return IsNoOption(app, each); });
      word != words.end()) {
    return fmt::format(
        "\"{0}\" is not an option; a file whose name begins with a dash is named after -- or as "
        "./{0}.",
        *word);
  }
  if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError*>(&error)) {
    return fmt::format("No command was given; the commands are {}.", kCommands);
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    std::vector<std::string> shown;
    shown.reserve(words.size());
    for (const std::string& word : words) shown.push_back(Shown(after.Restored(word)));
    return fmt::format("These words were not expected: {}.", fmt::join(shown, " "));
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

void SayWrongUsage(const std::string& what) {
  std::fputs(MessageLine({Severity::kError, what}).c_str(), stderr);
  std::fputs("Run pelorin --help for the commands and their options.\n", stderr);
}

// Help and the version, which the parser has printed, are written whole or the run fails; a reader
// that has closed standard output has taken what it wanted, and the run ends quietly by SIGPIPE.
ExitCode Printed() {
  std::cout.flush();
  if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) return ExitCode::kDone;
  if (ReaderHasLeft(errno)) {
    EndByPipeSignal();
    return ExitCode::kDone;
  }
  std::fputs(MessageLine({Severity::kError, "Cannot write to standard output."}).c_str(), stderr);
  return ExitCode::kFailed;
}

// AP242 XML keeps each part in a file of its own: a target of it is written with a file for each
// part unless another mode is asked for, and one file is wrong usage, known before any work.
// `mode_given` is whether the command line asked for a mode; else the settings file did, if any.
bool ChooseXmlAssemblyMode(const Request& request, const CLI::App& app, bool mode_given) {
  const bool saves = request.command == Command::kConvert || request.command == Command::kInsert;
  if (!saves || !IsXmlPath(request.output)) return true;
  AssemblyMode& mode = TheStepSettings().writing.assembly_mode;
  if (app.count("--assembly-mode") == 0) mode = AssemblyMode::kFilePerPart;
  if (mode != AssemblyMode::kOneFile) return true;
  std::string what =
      Concat(request.output, ": ", VRNMsgCatalog::BuildMessage("ExportOneFile_stpx").text);
  if (!mode_given) what += Concat(" The settings file ", request.settings, " asks for it.");
  SayWrongUsage(what);
  return false;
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
  WordsAfterTheMark words(argc, argv);
  words.RestoreIn(app);
  bool mode_given = false;
  try {
    RefuseValuesLeftOut(app, words.Before(), words.Marked());
    app.parse(words.Given());
    mode_given = app.count("--assembly-mode") > 0;
    if (!settings.empty()) ApplySettingsFile(app, settings);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(error);
      return Printed();
    }
    SayWrongUsage(words.Restored(WhatIsWrong(app, error, words)));
    return ExitCode::kWrongUsage;
  }
  request.settings = settings;
  if (!ChooseXmlAssemblyMode(request, app, mode_given)) return ExitCode::kWrongUsage;
  return request;
}

}  // namespace pelorin::cli

#include "cli/settings_file.h"

#include <fmt/core.h>

#include <fstream>
#include <set>

#include "host/base/text.h"

namespace pelorin::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Setting {
  int line = 0;
  std::string name;
  std::string value;
};

class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  std::vector<Setting> Read() const {
    std::ifstream stream(path_);
    if (!stream) throw Wrong(fmt::format("The settings file {} cannot be read", path_));
    std::vector<Setting> settings;
    std::string text;
    for (int number = 1; std::getline(stream, text); ++number) {
      if (number == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
      // No name or value holds a NUL byte, which a file in UTF-16, say, has beside each ASCII one.
      if (text.find('\0') != std::string::npos) {
        throw Wrong(number, "the file is no UTF-8 text: the line holds a NUL byte");
      }
      if (auto setting = Parse(number, Trim(text))) settings.push_back(std::move(*setting));
    }
    return settings;
  }

  // A usage error at a line of the file.
  CLI::ParseError Wrong(int line, std::string_view what) const {
    return Wrong(fmt::format("{}, line {}: {}", path_, line, what));
  }

 private:
  static CLI::ParseError Wrong(const std::string& what) {
    return CLI::ConfigError(what, CLI::ExitCodes::ConfigError);
  }

  // Nothing for a blank line or a comment.
  std::optional<Setting> Parse(int number, std::string_view line) const {
    if (line.empty() || line.starts_with('#') || line.starts_with(';')) return std::nullopt;
    if (line.starts_with('[')) {
      throw Wrong(number, fmt::format("\"{}\" is a section heading; a settings file has none, only "
                                      "lines \"name = value\"",
                                      line));
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw Wrong(number, fmt::format("\"{}\" is not a line \"name = value\"", line));
    }
    return Setting{number, std::string(Trim(line.substr(0, equals))),
                   std::string(Unquoted(Trim(line.substr(equals + 1))))};
  }

  static std::string_view Unquoted(std::string_view value) {
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
  }

  std::string path_;
};

// The options that the command line set, which a settings file does not change.
std::set<const CLI::Option*> GivenOptions(const CLI::App& app) {
  std::set<const CLI::Option*> given;
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 0) given.insert(option);
  }
  return given;
}

void Apply(CLI::Option& option, const Setting& setting) {
  option.clear();
  // A flag's value is true or false, as on the command line; a line that leaves it out says
  // neither.
  const bool flag = option.get_expected_min() == 0;
  if (flag && setting.value.empty()) {
    throw CLI::ValidationError(fmt::format("--{}: \"\" is not true or false", setting.name));
  }
  option.add_result(flag ? option.get_flag_value(setting.name, setting.value) : setting.value);
  option.run_callback();
}

// "--scale: ..." of the command line, said of the line's "scale".
std::string AsSaidOfTheLine(const CLI::ParseError& error, const Setting& setting) {
  const std::string option = "--" + setting.name + ": ";
  std::string what = error.what();
  if (what.starts_with(option)) what.replace(0, option.size(), setting.name + ": ");
  return what;
}

}  // namespace

void ApplySettingsFile(CLI::App& app, const std::string& path) {
  const SettingsFile file(path);
  const std::set<const CLI::Option*> given = GivenOptions(app);
  for (const Setting& setting : file.Read()) {
    CLI::Option* const option = app.get_option_no_throw("--" + setting.name);
    if (!option || !option->get_configurable()) {
      throw file.Wrong(setting.line, fmt::format("no setting is named \"{}\"", setting.name));
    }
    if (given.contains(option)) continue;
    try {
      Apply(*option, setting);
    } catch (const CLI::ParseError& error) {
      throw file.Wrong(setting.line, AsSaidOfTheLine(error, setting));
    }
  }
}

}  // namespace pelorin::cli

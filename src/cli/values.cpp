#include "cli/values.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>

#include "host/base/files.h"
#include "host/base/text.h"

namespace pelorin::cli {
namespace {

// The one wording of a value that an option refuses.
CLI::Validator Rule(const std::string& allowed, std::function<bool(const std::string&)> accepts,
                    const std::string& help = "") {
  return {[allowed, accepts = std::move(accepts)](const std::string& value) {
            return accepts(value) ? std::string() : fmt::format("\"{}\" is not {}", value, allowed);
          },
          help};
}

// Blanks around a number are a slip that the conversion after the check would not forgive.
bool Bare(const std::string& text) { return !text.empty() && Trim(text).size() == text.size(); }

std::string Listed(const std::vector<std::string>& words) {
  if (words.size() == 2) return fmt::format("{} or {}", words[0], words[1]);
  return fmt::format("one of {}", fmt::join(words, ", "));
}

std::string Range(long long low, long long high) {
  if (high == std::numeric_limits<long long>::max()) {
    return fmt::format("a whole number of {} or more", low);
  }
  return fmt::format("a whole number from {} to {}", low, high);
}

CLI::Validator FiniteNumber(const std::string& allowed, std::function<bool(double)> accepts) {
  return Rule(allowed, [accepts = std::move(accepts)](const std::string& value) {
    const auto number = Bare(value) ? ParseReal(value) : std::nullopt;
    return number && std::isfinite(*number) && accepts(*number);
  });
}

}  // namespace

CLI::Validator OneOf(const std::vector<std::string>& words) {
  return Rule(
      Listed(words),
      [words](const std::string& value) { return std::ranges::find(words, value) != words.end(); },
      fmt::format("{{{}}}", fmt::join(words, ",")));
}

CLI::Validator FlagValue() { return OneOf({"true", "false"}).description(""); }

CLI::Validator WholeNumber(long long low, long long high) {
  return Rule(Range(low, high), [low, high](const std::string& value) {
    const auto number = Bare(value) ? ParseInteger(value) : std::nullopt;
    return number && *number >= low && *number <= high;
  });
}

CLI::Validator NumberAbove(double low) {
  return FiniteNumber(fmt::format("a number greater than {}", low),
                      [low](double number) { return number > low; });
}

CLI::Validator NumberFrom(double low) {
  return FiniteNumber(fmt::format("a number of {} or more", low),
                      [low](double number) { return number >= low; });
}

CLI::Validator ReadableFile(bool or_none) {
  return Rule("a file that can be read", [or_none](const std::string& value) {
    return (or_none && value.empty()) || IsAReadableFile(value);
  });
}

CLI::Validator Folder(bool or_none) {
  return Rule("a folder", [or_none](const std::string& value) {
    return (or_none && value.empty()) || IsAValidDirectory(value);
  });
}

CLI::Validator NotEmpty(const std::string& noun) {
  return Rule(noun, [](const std::string& value) { return !value.empty(); });
}

}  // namespace pelorin::cli

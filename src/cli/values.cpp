#include "cli/values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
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

// A character that a URI holds as it is, in any part of it: a letter, a digit or a mark that
// delimits no part, or one of those that the part allows besides.
bool IsUriCharacter(char c, std::string_view also) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos ||
         also.find(c) != std::string_view::npos;
}

// Of such characters, and of percent signs that each begin two hexadecimal digits.
bool IsSpelledOut(std::string_view text, std::string_view also) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || std::isxdigit(static_cast<unsigned char>(text[i + 1])) == 0 ||
          std::isxdigit(static_cast<unsigned char>(text[i + 2])) == 0) {
        return false;
      }
      i += 2;
    } else if (!IsUriCharacter(text[i], also)) {
      return false;
    }
  }
  return true;
}

// [user@]host[:port], where the host may be an address in brackets.
bool IsAuthority(std::string_view authority) {
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (!IsSpelledOut(authority.substr(0, at), ":")) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (authority.starts_with('[')) {
    const size_t end = authority.find(']');
    if (end == std::string_view::npos || !IsSpelledOut(authority.substr(1, end - 1), ":")) {
      return false;
    }
    port = authority.substr(end + 1);
  } else {
    const size_t colon = authority.find(':');
    if (!IsSpelledOut(authority.substr(0, colon), "")) return false;
    port = colon == std::string_view::npos ? "" : authority.substr(colon);
  }
  if (port.empty()) return true;
  return port.front() == ':' && std::ranges::all_of(port.substr(1), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// scheme ":" ["//" authority] path ["?" query] ["#" fragment], in ASCII, as XML parsers check a
// namespace name.
bool IsAbsoluteUri(std::string_view uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      std::isalpha(static_cast<unsigned char>(uri.front())) == 0 ||
      !std::ranges::all_of(uri.substr(0, colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
      })) {
    return false;
  }
  std::string_view rest = uri.substr(colon + 1);
  std::string_view fragment;
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?");
    if (!IsAuthority(rest.substr(0, end))) return false;
    rest = end == std::string_view::npos ? "" : rest.substr(end);
  }
  return IsSpelledOut(rest, ":@/?") && IsSpelledOut(fragment, ":@/?");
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

CLI::Validator NamespaceStart(const std::string& example) {
  // The path that follows begins with a slash. A relative start would make names that depend on
  // where the file lies, which namespaces do not allow.
  return Rule(fmt::format("the start of an absolute URI, such as {}", example),
              [](const std::string& value) { return IsAbsoluteUri(value + "/"); });
}

}  // namespace pelorin::cli

// What each option accepts. A rule rejects a value with the words "\"VALUE\" is not ALLOWED", to
// which the option's name is put in front.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "host/base/text.h"

namespace pelorin::cli {

// One of the words, as written; --help lists them.
CLI::Validator OneOf(const std::vector<std::string>& words);
// A whole number in decimal digits; high at the largest long long is said as no bound.
CLI::Validator WholeNumber(long long low, long long high);
// A finite number above low, or from low on when low itself is allowed.
CLI::Validator NumberAbove(double low);
CLI::Validator NumberFrom(double low);
// The number of a text that WholeNumber or a number rule allowed.
template <class Number>
Number NumberIn(const std::string& text) {
  if constexpr (std::is_integral_v<Number>) {
    return static_cast<Number>(ParseInteger(text).value());
  } else {
    return static_cast<Number>(ParseReal(text).value());
  }
}

// The value of a flag, which may be given as --flag=true or --flag=false.
CLI::Validator FlagValue();
// The name of a file that can be read, or of a folder; with or_none, the empty name too.
CLI::Validator ReadableFile(bool or_none = false);
CLI::Validator Folder(bool or_none = false);
// Any name but the empty one; noun says what it names, such as "a file name".
CLI::Validator NotEmpty(const std::string& noun);
// The start of namespace names, to which a path is put: with it, an absolute URI that an XML
// parser takes, such as http://example.org.
CLI::Validator NamespaceStart(const std::string& example);

}  // namespace pelorin::cli

// What each option accepts. A rule rejects a value with the words "\"VALUE\" is not ALLOWED", to
// which the option's name is put in front.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace pelorin::cli {

// One of the words, as written; --help lists them.
CLI::Validator OneOf(const std::vector<std::string>& words);
// A whole number in decimal digits; high at the largest long long is said as no bound.
CLI::Validator WholeNumber(long long low, long long high);
// A finite number above low, or from low on when low itself is allowed.
CLI::Validator NumberAbove(double low);
CLI::Validator NumberFrom(double low);
// Any name but the empty one; noun says what it names, such as "a file name".
CLI::Validator NotEmpty(const std::string& noun);

}  // namespace pelorin::cli

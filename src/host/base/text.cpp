/*
 * Maps ASCII case, trims, splits and replaces text, and converts between numbers and text. Trim
 * and Split return views into the caller's text, which must outlive them. Parsing uses from_chars
 * and formatting uses fmt, so the locale changes neither.
 */
#include "host/base/text.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>

namespace pelorin {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// Unlike toupper, this ignores the locale and passes the bytes of multi-byte UTF-8 characters
// through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <class Number>
std::optional<Number> Parse(std::string_view text) {
  text = Trim(text);
  // from_chars does not accept a leading plus sign.
  if (text.starts_with('+')) text.remove_prefix(1);
  Number value{};
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // A number that is out of range fails, and so does one with text after it: "12mm" stops at the
  // first m, before the end.
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

}  // namespace

VRNUnicodeString ToUpper(std::string_view text) {
  VRNUnicodeString result(text);
  std::ranges::transform(result, result.begin(), Upper);
  return result;
}

VRNUnicodeString ToLower(std::string_view text) {
  VRNUnicodeString result(text);
  std::ranges::transform(result, result.begin(), Lower);
  return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, Upper, Upper);
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  size_t first = text.find_first_not_of(separators);
  while (first != std::string_view::npos) {
    const size_t end = text.find_first_of(separators, first);
    // For the last piece end is npos; substr then clips the length to what is left, and the next
    // search finds nothing and ends the loop.
    pieces.push_back(text.substr(first, end - first));
    first = text.find_first_not_of(separators, end);
  }
  return pieces;
}

VRNUnicodeString ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  VRNUnicodeString result;
  // An empty text to replace would be found at once each time, without end, so it changes nothing.
  // Matches are sought only after the last one, never in what was put in: "aaa" with "aa" replaced
  // by "b" gives "ba".
  for (size_t at = 0; !from.empty() && (at = text.find(from)) != std::string_view::npos;) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return result.append(text);
}

std::optional<double> ParseReal(std::string_view text) { return Parse<double>(text); }
std::optional<long long> ParseInteger(std::string_view text) { return Parse<long long>(text); }

VRNUnicodeString RealToText(double value) { return fmt::format("{}", value); }

VRNUnicodeString FormatGeneral(double value, int precision) {
  // The inner braces take the precision from the second argument: 1234.5678 at 6 gives "1234.57".
  return fmt::format("{:.{}g}", value, precision);
}

VRNUnicodeString FormatFixed(double value, int decimals) {
  return fmt::format("{:.{}f}", value, decimals);
}

}  // namespace pelorin

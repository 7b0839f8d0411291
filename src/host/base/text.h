// The host's strings, and what the standard library lacks for them.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// Every name, path and value. Always UTF-8.
using VRNUnicodeString = std::string;
// Message keys, catalog names and late-type names. Always ASCII.
using VRNString = std::string;
using VRNListValVRNUnicodeString = std::vector<VRNUnicodeString>;

// Case is that of ASCII letters; other characters stand for themselves.
VRNUnicodeString ToUpper(std::string_view text);
VRNUnicodeString ToLower(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Without leading and trailing white space.
std::string_view Trim(std::string_view text);
// The non-empty pieces between any of the separator characters.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators);
VRNUnicodeString ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The number that the whole text spells, in any locale; white space around it is allowed.
std::optional<double> ParseReal(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

// The shortest text that reads back as the same value.
VRNUnicodeString RealToText(double value);
// As printf's "%.<precision>g" and "%.<decimals>f" write it in the "C" locale.
VRNUnicodeString FormatGeneral(double value, int precision = 6);
VRNUnicodeString FormatFixed(double value, int decimals = 6);

inline void Append(std::string& text, std::string_view piece) { text += piece; }
inline void Append(std::string& text, char piece) { text += piece; }
inline void Append(std::string& text, double piece) { text += FormatGeneral(piece); }
void Append(std::string& text, std::integral auto piece) { text += std::to_string(piece); }

// The pieces one after the other: Concat("Model_", 3). Reals are written as "%g" writes them.
template <class... Pieces>
VRNUnicodeString Concat(const Pieces&... pieces) {
  VRNUnicodeString text;
  (Append(text, pieces), ...);
  return text;
}

}  // namespace pelorin

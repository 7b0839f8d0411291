/*
 * Reads replacement rules from a text table and runs names through them in turn, so a later rule
 * also works on what an earlier one put in.
 */
#include "host/base/naming_filter.h"

#include "host/base/files.h"

namespace pelorin {

VRNNamingFilter VRNNamingFilter::LoadFilter(std::string_view table_path) {
  VRNNamingFilter filter;
  if (!IsAReadableFile(table_path)) return filter;
  const std::string table = ReadWholeFile(table_path);
  for (const std::string_view line : Split(table, "\r\n")) {
    const auto words = Split(line, " \t");
    // Words after the second are ignored: "a b c" turns a into b.
    if (!words.empty()) filter.rules_.emplace_back(words[0], words.size() > 1 ? words[1] : "");
  }
  return filter;
}

std::optional<VRNUnicodeString> VRNNamingFilter::ChangeName(std::string_view name) const {
  VRNUnicodeString changed(name);
  for (const auto& [text, replacement] : rules_) changed = ReplaceAll(changed, text, replacement);
  if (changed == name) return std::nullopt;
  return changed;
}

}  // namespace pelorin

/*
 * Reads and sets the process's environment variables, telling one that is not set from one that is
 * empty.
 */
#include "host/base/environment.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace pelorin {

std::optional<VRNUnicodeString> VRNGetEnvValue(const char* name) {
  if (const char* value = std::getenv(name)) return value;
  return std::nullopt;
}

bool IsEnvSet(const char* name) { return std::getenv(name) != nullptr; }

std::optional<int> GetEnvInteger(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string_view text = Trim(value);
  // from_chars takes no plus sign, so "+5" is read as "5". The digit test leaves "+-5" as it is,
  // which gives 0.
  if (text.size() > 1 && text[0] == '+' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    text.remove_prefix(1);
  }
  int number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

void VRNPutEnv(const char* name, const VRNUnicodeString& value) { setenv(name, value.c_str(), 1); }

}  // namespace pelorin

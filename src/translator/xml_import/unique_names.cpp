/*
 * Remembers, for the whole process until a reset, which name each part key was given, so answers
 * depend on the order of calls.
 */
#include "translator/xml_import/unique_names.h"

#include <unordered_map>
#include <unordered_set>

namespace pelorin {
namespace {

struct Naming {
  VRNUnicodeString stated;
  VRNUnicodeString given;
};

struct {
  std::unordered_map<VRNUnicodeString, Naming> by_key;
  std::unordered_set<VRNUnicodeString> taken;
  int duplicates = 0;
} names;

}  // namespace

VRNUnicodeString MakeUniqueProductName(std::string_view key, const VRNUnicodeString& name) {
  const auto [entry, is_new] = names.by_key.try_emplace(VRNUnicodeString(key), Naming{name, name});
  Naming& naming = entry->second;
  if (is_new && !names.taken.insert(name).second) {
    naming.given = Concat(name, "_Duplicated_", ++names.duplicates);
  }
  // If a second key brings "Bolt", it gets "Bolt_Duplicated_1" each time; if that key later brings
  // another name, that name is returned unchanged.
  return naming.stated == name ? naming.given : name;
}

void ResetUniqueProductNames() { names = {}; }

}  // namespace pelorin

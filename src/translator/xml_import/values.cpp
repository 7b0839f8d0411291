/*
 * Interprets the raw texts of the element tree: it picks an identifier by its role, finds the
 * length unit that applies to a view, and parses lists of numbers. Units travel as prefix strings
 * that serve as keys into one factor table, with "INCH" treated as one more prefix.
 */
#include "translator/xml_import/values.h"

#include <cmath>

namespace pelorin {
namespace {

// Each factor leads to the unit without prefix; for "INCH" that is the metre.
const std::unordered_map<std::string_view, double> kFactors = {
    {"SI system", 1}, {"exa", 1e18},   {"peta", 1e15},   {"tera", 1e12}, {"giga", 1e9},
    {"mega", 1e6},    {"kilo", 1e3},   {"hecto", 1e2},   {"deca", 1e1},  {"deci", 1e-1},
    {"centi", 1e-2},  {"milli", 1e-3}, {"micro", 1e-6},  {"nano", 1e-9}, {"pico", 1e-12},
    {"femto", 1e-15}, {"atto", 1e-18}, {"INCH", 0.0254},
};

std::optional<std::string_view> LengthPrefixOf(const VRNStepXMLNode& unit) {
  const std::string_view name = unit.GetAttribute("Name");
  if (name == "metre") return PrefixOf(unit);
  // Returns the table's spelling, since lookups there are case-sensitive.
  if (EqualsIgnoringCase(name, "INCH")) return "INCH";
  return std::nullopt;
}

}  // namespace

std::string_view GetIdentifier(const VRNStepXMLNode& node) {
  std::string_view preferred;
  for (const auto* identifier : (node / "IdentifierContainer").GetChildren("Identifier")) {
    const std::string_view id = identifier->GetAttribute("id");
    // Only identifiers whose context resolves to an "Identifier" node compete.
    if (id.empty() || (*identifier / "idContextRef").GetName() != "Identifier") continue;
    const std::string_view role = (*identifier / "idRoleRef").GetAttribute("Id");
    if (role == "exchange identification information") return id;
    // Kept while the search goes on, as an exchange role further down still wins; of several, the
    // last is kept.
    if (role == "identification information") preferred = id;
  }
  return preferred.empty() ? node.GetAttribute("Id") : preferred;
}

double UnitScale(std::string_view from, std::string_view to) {
  if (!kFactors.contains(from) || !kFactors.contains(to)) return 1;
  // From "INCH" to "milli" this is 0.0254 / 0.001 = 25.4.
  return kFactors.at(from) / kFactors.at(to);
}

bool IsKnownUnit(std::string_view prefix) { return kFactors.contains(prefix); }

std::string_view PrefixOf(const VRNStepXMLNode& unit) {
  const std::string_view prefix = unit.GetAttribute("Prefix");
  return prefix.empty() ? "SI system" : prefix;
}

std::optional<std::string_view> LengthPrefixAmong(const VRNStepXMLNode& units) {
  for (const VRNStepXMLNode* unit : units.GetChildren("Unit")) {
    if (const auto prefix = LengthPrefixOf(*unit)) return prefix;
  }
  return std::nullopt;
}

std::string_view GetLengthUnitPrefix(const VRNStepXMLNode& view) {
  if (!view) return "milli";
  const auto own = LengthPrefixAmong(view / "DefiningGeometry" / "ContextOfItems" / "Units");
  const VRNStepXMLNode& default_unit =
      view.GetRegistry().GetRoot() / "ExchangeContext" / "DefaultUnit";
  return own ? *own : LengthPrefixOf(default_unit).value_or("milli");
}

bool ReadNumbers(std::string_view text, std::span<double> numbers) {
  const std::vector<std::string_view> tokens = Split(text, " \t\r\n");
  size_t read = 0;
  for (size_t i = 0; i < numbers.size() && i < tokens.size(); ++i) {
    const std::optional<double> number = ParseReal(tokens[i]);
    // The slot keeps its value and later tokens keep their places: "1 x 3" fills the first and
    // third of three numbers and returns false. Tokens beyond the span are ignored.
    if (!number || !std::isfinite(*number)) continue;
    numbers[i] = *number;
    ++read;
  }
  return read == numbers.size();
}

}  // namespace pelorin

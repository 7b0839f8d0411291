/*
 * Maps the schema names in a file's header to one edition. RecogniseEdition passes each entry to
 * EditionOf, which reads the numbers of its object identifier, picks an edition by name or else by
 * part number, and then raises it when the version number calls for it. The highest edition found
 * wins, and entries that match nothing are passed over.
 */
#include "host/sdai/editions.h"

#include <algorithm>

namespace pelorin {
namespace {

using enum StepEdition;

// InfoOf indexes this array by the enumerator's value, so the rows must stay in the order of
// StepEdition, with none left out.
constexpr StepEditionInfo kEditions[] = {
    {kAp203, "ap203", "CONFIG_CONTROL_DESIGN", "CONFIG_CONTROL_DESIGN"},
    {kAp203Extended, "ap203-extended", "CCD_CLA_GVP_AST_ASD",
     "CONFIG_CONTROL_DESIGN;GEOMETRIC_VALIDATION_PROPERTIES_MIM;SHAPE_APPEARANCE_LAYER_MIM"},
    {kAp203e2, "ap203e2",
     "AP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF",
     "AP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF "
     "{ 1 0 10303 403 2 1 2 }"},
    {kAp214, "ap214", "AUTOMOTIVE_DESIGN", "AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }"},
    {kAp214e3, "ap214e3", "AUTOMOTIVE_DESIGN", "AUTOMOTIVE_DESIGN { 1 0 10303 214 3 1 1 }"},
    {kAp242, "ap242", "AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF",
     "AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }"},
    {kAp242e2, "ap242e2", "AP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF",
     "AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 3 1 4 }"},
};

// The first that fits holds.
constexpr std::pair<std::string_view, StepEdition> kNameBeginnings[] = {
    {"AP242_2", kAp242e2},
    {"AP242", kAp242},
    {"MANAGED_MODEL_BASED_3D", kAp242},
    {"AUTOMOTIVE_DESIGN", kAp214},
    {"AP214", kAp214},
    {"AP203_CONFIGURATION", kAp203e2},
    {"AP203_E2", kAp203e2},
    {"AP203E2", kAp203e2},
    {"CONFIGURATION_CONTROL_3D_DESIGN", kAp203e2},
    {"CONFIGURATION_CONTROLLED_3D_DESIGN", kAp203e2},
    {"CONFIGURATION_CONTROL", kAp203Extended},
    {"CONFIG_CONTROL", kAp203Extended},
    {"CCD_CLA", kAp203Extended},
    {"AP203", kAp203Extended},
};

constexpr std::pair<long long, StepEdition> kPartNumbers[] = {
    {203, kAp203Extended}, {403, kAp203e2}, {214, kAp214}, {442, kAp242}};

struct ObjectIdentifier {
  long long part = 0;
  long long version = 0;
};

// Takes "{ 1 0 10303 214 3 1 1 }" and "{ iso standard 10303 part(214) version(3) }" alike.
ObjectIdentifier IdentifierIn(std::string_view entry) {
  constexpr long long kStep = 10303;
  std::vector<long long> numbers;
  for (const std::string_view word : Split(entry, " \t{}(),"))
    if (const auto number = ParseInteger(word)) numbers.push_back(*number);
  const auto step = std::ranges::find(numbers, kStep);
  // Part and version must both follow 10303. If it is absent, find gives end() and the difference
  // is 0; the zeros then returned match no part number and raise no version.
  if (numbers.end() - step < 3) return {};
  return {.part = step[1], .version = step[2]};
}

std::optional<StepEdition> FirstEditionOf(std::string_view entry, long long part) {
  const VRNUnicodeString name = ToUpper(Trim(entry));
  // Longer beginnings stand before the shorter ones they contain: AP242_2 must be tried before
  // AP242, or the second edition would be taken for the first.
  for (const auto& [beginning, edition] : kNameBeginnings)
    if (name.starts_with(beginning)) return edition;
  for (const auto& [number, edition] : kPartNumbers)
    if (part == number) return edition;
  return std::nullopt;
}

std::optional<StepEdition> EditionOf(std::string_view entry) {
  const ObjectIdentifier identifier = IdentifierIn(entry);
  const std::optional<StepEdition> edition = FirstEditionOf(entry, identifier.part);
  // With "AUTOMOTIVE_DESIGN { 1 0 10303 214 3 1 1 }" the version is 3 and gives kAp214e3, while
  // version 1 stays kAp214.
  if (edition == kAp214 && identifier.version >= 3) return kAp214e3;
  if (edition == kAp242 && identifier.version >= 2) return kAp242e2;
  return edition;
}

}  // namespace

std::span<const StepEditionInfo> StepEditions() { return kEditions; }

const StepEditionInfo& InfoOf(StepEdition edition) { return kEditions[static_cast<int>(edition)]; }

std::optional<StepEdition> RecogniseEdition(std::span<const VRNUnicodeString> file_schemas) {
  // Of several, the latest has the most entities.
  std::optional<StepEdition> latest;
  for (const VRNUnicodeString& entry : file_schemas) {
    const std::optional<StepEdition> edition = EditionOf(entry);
    // An empty optional compares less than any edition, so an unrecognised entry never replaces a
    // recognised one.
    if (edition > latest) latest = edition;
  }
  return latest;
}

}  // namespace pelorin

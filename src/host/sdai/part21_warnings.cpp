/*
 * Merges equal flaws into one counted warning and words it for the user. Add looks a flaw up first
 * by entity and position, which needs no text, and only for a new place builds the subject and
 * looks that up. Both maps hold indexes into the list of warnings.
 */
#include "host/sdai/part21_warnings.h"

#include "host/sdai/dictionary.h"

namespace pelorin {
namespace {

using Kind = Part21Warning::Kind;

// Each text continues a sentence that Message begins with the subject.
std::string_view Flaw(Kind kind) {
  switch (kind) {
    case Kind::kUnknownEntity:
      return "is not an entity of the file's schema";
    case Kind::kMissingInstance:
      return "refers to an instance that is not in the file";
    case Kind::kParameterCount:
      return "has the wrong number of parameters";
    case Kind::kNumberOutOfRange:
      return "holds a number that is too large";
    case Kind::kUnknownEnumerationItem:
      return "holds an enumeration item that the schema lacks";
    case Kind::kNoEnumerationItem:
      return "holds a value that is no enumeration item";
    case Kind::kNotWholeNumber:
      return "holds a number with a fraction where an integer belongs";
    case Kind::kRequiredValueUnset:
      return "is required, but has no value";
    case Kind::kMisplacedAsterisk:
      return "has \"*\" where a value belongs";
    case Kind::kValueForDerived:
      return "has a value where \"*\" belongs";
    case Kind::kIncompleteCombination:
      return "does not list each of its supertypes once";
  }
  return {};
}

VRNUnicodeString Subject(const SdaiEntity& entity, std::optional<size_t> position) {
  if (!position) return VRNUnicodeString(entity.Name());
  const auto parts = entity.Parts();
  // Finds the part whose run holds the position: with runs 0 to 1 and 2 to 4, position 3 passes
  // over the first and stops at the second. Parts without attributes are passed over too. The
  // position must be one of the entity's.
  const SdaiEntity::Part& part = *std::ranges::partition_point(
      parts, [&](const SdaiEntity::Part& p) { return p.first + p.count <= *position; });
  if (!part.declaration) return part.name;
  return Concat(entity.IsComplex() ? part.name : entity.Name(), '.',
                entity.Attributes()[*position]->name);
}

}  // namespace

VRNUnicodeString Part21Warning::Message() const {
  if (count == 1) return Concat(subject, ' ', Flaw(kind), " (#", first_instance, ").");
  return Concat(subject, ' ', Flaw(kind), " (", count, " times, first in #", first_instance, ").");
}

void Part21Warnings::Add(Kind kind, const SdaiAppInstance& instance,
                         std::optional<size_t> position) {
  const auto [place, is_new] = places_.try_emplace({kind, &instance.Entity(), position});
  if (is_new) {
    // Several complex types may show the same flaw of one part.
    VRNUnicodeString subject = Subject(instance.Entity(), position);
    // A known subject gives its old index, and a new one gets the index that the next warning will
    // have. With two warnings, 0 or 1 is thus old, and 2 calls for the push below, which starts at
    // a count of 0.
    place->second = places_by_subject_.try_emplace({kind, subject}, warnings_.size()).first->second;
    if (place->second == warnings_.size())
      warnings_.push_back({kind, std::move(subject), 0, instance.GetInstanceId()});
  }
  ++warnings_[place->second].count;
}

}  // namespace pelorin

/*
 * Carries user-defined attributes between the model and the host in both directions, and keeps
 * counts of them for validation. On import the properties of an owner are sorted by kind, the
 * host's lists are counted in ImportedAttributes, and the check takes those counts out and
 * compares them with the ones the file states. On export each written attribute is counted in
 * ExportedAttributes, and the validation property is made from those counts. So the counting call
 * must come before the check, and all attributes of a definition must be written before its counts
 * are.
 */
#include "host/step/properties/user_attributes.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/exchange/report.h"
#include "host/exchange/validation_report.h"
#include "host/exchange/validation_settings.h"
#include "host/step/properties/attribute_values.h"
#include "host/step/properties/property_index.h"
#include "host/step/properties/property_writers.h"
#include "host/step/properties/validation_reader.h"
#include "host/step/schema_limits.h"

namespace pelorin {
namespace {

// The description of an attribute's property.
constexpr std::string_view kOfProduct = "customized PDM property";
constexpr std::string_view kOfPart = "user defined attribute";

// The names of the counts.
constexpr std::string_view kAll = "part user attributes";
// The five names by type, from here to kMeasures, are the ones that MakeComparable can set against
// what was found. A new one must be added there and in CountNameOf.
constexpr std::string_view kTexts = "text user attributes";
constexpr std::string_view kIntegers = "integer user attributes";
constexpr std::string_view kReals = "real user attributes";
constexpr std::string_view kBooleans = "boolean user attributes";
constexpr std::string_view kMeasures = "measure value user attributes";

using Counts = std::map<VRNUnicodeString, std::int64_t>;

// A type that is none of the four tested here falls through to the measures.
std::string_view CountNameOf(std::string_view type) {
  if (type == kTextAttribute) return kTexts;
  if (type == kIntegerAttribute) return kIntegers;
  if (type == kRealAttribute) return kReals;
  return type == kBooleanAttribute ? kBooleans : kMeasures;
}

// Raises two counts per attribute, the total and the one of its type. Two texts and a real give a
// total of 3, texts 2 and reals 1.
void Count(Counts& counts, const VRNDXProperty& attribute) {
  ++counts[VRNUnicodeString(kAll)];
  ++counts[VRNUnicodeString(CountNameOf(attribute.type))];
}

// Counts one kind as another. A stated count that is no count stays what it is.
void Merge(Counts& counts, std::string_view from, std::string_view into) {
  // Taking the node out removes the old label, so the same attributes are not counted twice. Where
  // `from` is absent, `into` is not created either.
  const auto node = counts.extract(VRNUnicodeString(from));
  if (!node) return;
  std::int64_t& sum = counts[VRNUnicodeString(into)];
  // Adding to a fault code would turn it into a plausible number, so a faulty pair is not summed.
  // Otherwise 2 booleans merged into 3 texts give 5 texts.
  const bool is_fault = !StatedCountFault(sum).empty() || !StatedCountFault(node.mapped()).empty();
  sum = is_fault ? std::min(sum, node.mapped()) : sum + node.mapped();
}

struct ImportedAttributes {
  explicit ImportedAttributes(const SdaiModel& model) {
    // Gathers the derived definitions once, so that KindOf needs a lookup instead of a walk over
    // the associations for each property.
    for (const SdaiAppInstance* link : model.GetEntityExtent("GENERAL_PROPERTY_ASSOCIATION"))
      general.insert(link->GetAttr("DERIVED_DEFINITION").AsInstance());
  }

  // Nothing for a property that is no user-defined attribute.
  std::optional<UdaKind> KindOf(const StatedProperty& property) const {
    // Tested first, so that a validation property is not taken for an attribute even if it is tied
    // to a general property.
    if (property.name.ends_with("validation property")) return std::nullopt;
    const VRNUnicodeString description = property.definition->GetAttr("DESCRIPTION").Text();
    if (EqualsIgnoringCase(description, kOfProduct)) return UdaKind::kProduct;
    // A property tied to a GENERAL_PROPERTY is a part attribute whatever its description says,
    // unless the test above already made it a product one.
    if (EqualsIgnoringCase(description, kOfPart) || general.contains(property.definition))
      return UdaKind::kPart;
    return std::nullopt;
  }

  std::unordered_set<const SdaiAppInstance*> general;
  // Counts of what the host received, by owner and kind. CheckValidationProperties removes an
  // owner's entry when it uses it.
  std::unordered_map<const SdaiAppInstance*, std::map<UdaKind, Counts>> handed_on;
};

struct ExportedAttributes {
  explicit ExportedAttributes(const SdaiModel&) {}

  std::map<VRNUnicodeString, SdaiAppInstance*> general_by_name;
  // Counts for both kinds together, by owner, until WriteUserValidationProperties takes them out.
  std::unordered_map<const SdaiAppInstance*, Counts> written;
};

// A property of one value gives it its name; several values keep their own.
void AppendValues(const StatedProperty& property, UserProperties& attributes) {
  const VRNUnicodeString name = property.definition->GetAttr("NAME").Text();
  // The size is that of ITEMS as stored, not of the values that can be read. With two items of
  // which one is unreadable, the other still keeps its own name.
  const bool is_single = property.representation->GetAttr("ITEMS").AsAggregate().size() == 1;
  for (const SdaiAppInstance* item : property.Items()) {
    std::optional<VRNDXProperty> attribute = ReadAttributeValue(*item);
    if (!attribute) continue;
    // A lone item "value" in the property "Weight" becomes "Weight". Of two items, "width" keeps
    // its name and an unnamed one takes the property's.
    if (attribute->name.empty() || (is_single && !name.empty())) attribute->name = name;
    attributes.push_back(std::move(*attribute));
  }
}

Counts StatedCounts(const SdaiAppInstance& owner) {
  Counts stated;
  for (const StatedProperty& property : owner.Model()->Attached<PropertyIndex>().Of(&owner)) {
    if (property.name != kAttributeValidation) continue;
    for (const SdaiAppInstance* item : property.Items()) {
      const VRNUnicodeString name = PlainName(item);
      const std::optional<std::int64_t> count = ReadCountItem(item);
      // An item named like a count but holding none is kept as kCountNotANumber, so that the check
      // sees it. Other items without a count are passed over.
      if (!count && !name.ends_with(" user attributes")) continue;
      const auto before = stated.find(name);
      stated[name] =
          RestatedCount(before == stated.end() ? std::nullopt : std::optional(before->second),
                        count.value_or(kCountNotANumber));
    }
  }
  return stated;
}

// Leaves the stated counts that speak of the product's own attributes, in terms that both share.
void MakeComparable(SdaiModel& model, Counts& found, Counts& stated) {
  const auto is_by_type = [](std::string_view name) {
    return std::ranges::count(std::array{kTexts, kIntegers, kReals, kBooleans, kMeasures}, name) >
           0;
  };
  // Counts by type take in the attributes of occurrences and of geometry, if there are any.
  const bool has_other_owners = std::ranges::any_of(stated, [&](const auto& count) {
    // A count of zero for other owners changes nothing, so the counts by type remain usable. This
    // must be worked out before the erasure below removes the labels it looks at.
    return count.second != 0 && count.first != kAll && !is_by_type(count.first);
  });
  // The total stays in either case. Counts by type stay when no other owners are counted in them.
  std::erase_if(stated, [&](const auto& count) {
    return count.first != kAll && (has_other_owners || !is_by_type(count.first));
  });
  // A file without a measure count is taken to count measures as reals: 2 reals and 1 measure
  // found become 3 reals.
  if (!stated.contains(VRNUnicodeString(kMeasures))) Merge(found, kMeasures, kReals);
  // Without this entity booleans have no item type of their own, so both sides are brought to
  // texts before they are compared.
  if (!model.GetEntityDefinition("BOOLEAN_REPRESENTATION_ITEM")) {
    Merge(found, kBooleans, kTexts);
    Merge(stated, kBooleans, kTexts);
  }
}

void AssociateWithGeneralProperty(SdaiModel& model, const SdaiAppInstance* property,
                                  const VRNUnicodeString& name) {
  // A reference into the table, so that the entity made below is kept for the next attribute of
  // that name. Two attributes "Colour" share one GENERAL_PROPERTY but have an association each.
  SdaiAppInstance*& general = model.Attached<ExportedAttributes>().general_by_name[name];
  if (!general) general = Make(model, "GENERAL_PROPERTY").Set("ID", "").Set("NAME", name);
  Make(model, "GENERAL_PROPERTY_ASSOCIATION")
      .Set("NAME", "")
      .Set("DESCRIPTION", "")
      .Set("BASE_DEFINITION", general)
      .Set("DERIVED_DEFINITION", property);
}

}  // namespace

LinkedUserProperties VRNStepImpUDA::GetEntityLinkedUserProperties(const SdaiAppInstance* owner) {
  LinkedUserProperties linked;
  if (!owner) return linked;
  const ImportedAttributes& imported = owner->Model()->Attached<ImportedAttributes>();
  for (const StatedProperty& property : owner->Model()->Attached<PropertyIndex>().Of(owner)) {
    if (const std::optional<UdaKind> kind = imported.KindOf(property))
      AppendValues(property, kind == UdaKind::kProduct ? linked.product : linked.part);
  }
  return linked;
}

void VRNStepImpUDA::ComputeUserValidationProperties(const SdaiAppInstance* owner, UdaKind kind,
                                                    const UserProperties& properties) {
  if (!owner) return;
  Counts counts;
  for (const VRNDXProperty& attribute : properties) Count(counts, attribute);
  // Replaces what was noted for this owner and kind, so the whole list must come in one call. An
  // empty list is noted too, which lets the check find attributes that were stated but did not
  // arrive.
  owner->Model()->Attached<ImportedAttributes>().handed_on[owner][kind] = std::move(counts);
}

void VRNStepImpUDA::CheckValidationProperties(const SdaiAppInstance* owner, std::string_view name) {
  if (!owner || !TheValidationSettings().IsOn()) return;
  // A product that stands for another file takes its attributes from there, and is checked there.
  const auto handed_on = owner->Model()->Attached<ImportedAttributes>().handed_on.extract(owner);
  if (!handed_on) return;
  Counts found;
  // The stated counts do not tell the kinds apart, so product and part attributes are added up.
  for (const auto& [kind, counts] : handed_on.mapped()) {
    for (const auto& [label, count] : counts) found[label] += count;
  }
  Counts stated = StatedCounts(*owner);
  MakeComparable(*owner->Model(), found, stated);
  if (stated.empty()) return;
  // A stated label that was not found is added to `found` with 0, so it matches a stated 0 and
  // fails against any other count.
  const auto matches = [&](const auto& count) { return found[count.first] == count.second; };
  PutMsgVerdict("UDA", std::ranges::all_of(stated, matches), name);
  for (const auto& [label, count] : stated)
    PutCharMsg(Concat("    ", label, ": ", found[label], " found, ", StatedCountText(count)));
}

void VRNStepToolsUDA::WriteUserProperties(SdaiModel& model, const SdaiAppInstance* context,
                                          const SdaiAppInstance* owner, UdaKind kind,
                                          const UserProperties& properties) {
  // The schema is asked last, so an owner without attributes causes no message.
  if (!owner || properties.empty() ||
      !SchemaHolds(model, "GENERAL_PROPERTY", "VRNStepMsg.Exp.NoAttributes")) {
    return;
  }
  const std::string_view description = kind == UdaKind::kProduct ? kOfProduct : kOfPart;
  for (const VRNDXProperty& attribute : properties) {
    const SdaiAppInstance* item = WriteAttributeValue(model, attribute);
    const SdaiAppInstance* property =
        WriteProperty(model, {attribute.name, description, owner}, {item}, context);
    AssociateWithGeneralProperty(model, property, attribute.name);
    // It counts as the type that it was written in.
    Count(model.Attached<ExportedAttributes>().written[owner],
          ReadAttributeValue(*item).value_or(attribute));
  }
}

void VRNStepToolsUDA::WriteUserValidationProperties(SdaiModel& model,
                                                    const SdaiAppInstance* context,
                                                    const SdaiAppInstance* definition) {
  // The counts are taken out before the setting is looked at, so they do not linger when
  // validation is off. Labels that were never counted are not written as zeros.
  const auto written = model.Attached<ExportedAttributes>().written.extract(definition);
  if (!written || !TheValidationSettings().IsOn()) return;
  std::vector<const SdaiAppInstance*> items;
  for (const auto& [label, count] : written.mapped())
    items.push_back(CreateSdaiIntegerRepresentationItem(model, label, count));
  WriteProperty(model, {kAttributeValidation, "", definition}, items, context);
}

}  // namespace pelorin

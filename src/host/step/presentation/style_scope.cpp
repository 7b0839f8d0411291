/*
 * Decides whether a style is its item's own, belongs to one occurrence, or cannot be carried. The
 * constructor maps the instances that can stand for an occurrence's shape to its usage, in one
 * pass over each of two kinds of link. Of then looks for an occurrence in the assignment's
 * context, in the styled item's item, and last in the path of contexts.
 */
#include "host/step/presentation/style_scope.h"

namespace pelorin {
namespace {

constexpr StyleScope kNotCarried{.carried = false};

const SdaiAppInstance* UsageOfShape(SdaiPrimitiveH shape) {
  return shape.GetAttr("DEFINITION").AsInstanceOf("ASSEMBLY_COMPONENT_USAGE");
}

// The one mapped item by which the representation of an occurrence's shape places the child.
const SdaiAppInstance* PlacingItem(const SdaiAppInstance* representation) {
  constexpr size_t kItemAndItsPlacement = 2;
  const SdaiAggrInstance items = Attr(representation, "ITEMS").AsAggregate();
  if (items.size() > kItemAndItsPlacement) return nullptr;
  // Of at most two items one must be the mapped item and the other not. With two mapped items,
  // nothing tells which of them places the child.
  const SdaiAppInstance* first = items[0].AsInstanceOf("MAPPED_ITEM");
  const SdaiAppInstance* second = items[1].AsInstanceOf("MAPPED_ITEM");
  return first && second ? nullptr : (first ? first : second);
}

}  // namespace

StyleScopes::StyleScopes(const SdaiModel& model) {
  for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* usage = UsageOfShape(link->GetAttr("DEFINITION"));
    if (!usage) continue;
    const SdaiAppInstance* representation = link->GetAttr("USED_REPRESENTATION").AsInstance();
    // emplace keeps the first usage found for an instance, so a later link cannot change it.
    usages_.emplace(representation, usage);
    usages_.emplace(PlacingItem(representation), usage);
  }
  for (const SdaiAppInstance* link :
       model.GetEntityExtent("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) {
    const SdaiAppInstance* usage = UsageOfShape(link->GetAttr("REPRESENTED_PRODUCT_RELATION"));
    if (!usage) continue;
    usages_.emplace(link, usage);
    usages_.emplace(link->GetAttr("REPRESENTATION_RELATION").AsInstance(), usage);
  }
  // Links without a representation or a placing item have put their usage under null. Left there,
  // it would tie each style without a context to that occurrence.
  usages_.erase(nullptr);
}

StyleScope StyleScopes::Of(const SdaiAppInstance* styled_item,
                           const SdaiAppInstance& assignment) const {
  const SdaiAppInstance* item = Attr(styled_item, "ITEM").AsInstance();
  StyleScope scope{.occurrence = UsageOf(assignment.GetAttr("STYLE_CONTEXT").AsInstance())};
  if (!scope.occurrence) scope.occurrence = UsageOf(item);
  // The path is tried last, and its answer may be that the style is not carried, which the next
  // line passes on.
  if (!scope.occurrence && IsKindOf(styled_item, "CONTEXT_DEPENDENT_OVER_RIDING_STYLED_ITEM"))
    scope = OfPath(styled_item->GetAttr("STYLE_CONTEXT").Instances());
  if (!scope.occurrence) return scope;
  // The style of one face or edge within an occurrence has no place in the host, as the result
  // names just the occurrence. A null item counts as whole, which serves assignments that no
  // styled item uses.
  const bool is_whole = !IsKindOf(item, "FACE") && !IsKindOf(item, "EDGE") &&
                        !IsKindOf(item, "TESSELLATED_STRUCTURED_ITEM");
  return is_whole && scope.occurrence->IsKindOf("NEXT_ASSEMBLY_USAGE_OCCURRENCE") ? scope
                                                                                  : kNotCarried;
}

const SdaiAppInstance* StyleScopes::UsageOf(const SdaiAppInstance* context) const {
  if (IsKindOf(context, "ASSEMBLY_COMPONENT_USAGE")) return context;
  const auto found = usages_.find(context);
  return found == usages_.end() ? nullptr : found->second;
}

// Contexts that name no occurrence are skipped, and one named twice is fine. Two different ones
// mean a place deeper in the assembly. With none at all the style is not carried either, so that
// it does not spread to the item everywhere.
StyleScope StyleScopes::OfPath(SdaiInstanceRange contexts) const {
  const SdaiAppInstance* occurrence = nullptr;
  for (const SdaiAppInstance* context : contexts) {
    const SdaiAppInstance* usage = UsageOf(context);
    if (!usage) continue;
    if (occurrence && usage != occurrence) return kNotCarried;
    occurrence = usage;
  }
  return {.carried = occurrence != nullptr, .occurrence = occurrence};
}

}  // namespace pelorin

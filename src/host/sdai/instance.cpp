/*
 * Writes attribute values into instances. PutAttr and AddMember turn the attribute's name into a
 * position, coerce the value to the type declared there, and only then store it, so a value that
 * is refused leaves the attribute as it was. An unknown name raises an error event and gives
 * false.
 */
#include "host/sdai/instance.h"

#include "host/sdai/coercion.h"
#include "host/sdai/error_event.h"
#include "host/sdai/model.h"
#include "host/sdai/store.h"

namespace pelorin {
namespace {

bool RefuseAttribute(const SdaiEntity& entity, SdaiString attribute) {
  SdaiErrorEvent::Raise(Concat(entity.Name(), " has no attribute ", attribute.View(), '.'));
  return false;
}

// A qualified name such as ENTITY.NAME equals no attribute's own name, so a value put that way is
// not shared.
void ShareWithNamesakes(SdaiAppInstance& instance, std::string_view name, SdaiPrimitiveH text) {
  const std::span<const SdaiAttr* const> attributes = instance.Entity().Attributes();
  for (size_t position = 0; position < attributes.size(); ++position) {
    const SdaiAttr* attribute = attributes[position];
    SdaiPrimitiveH& value = instance.Values()[position];
    if (attribute && attribute->name == name && attribute->RequiresText() && !value.IsSet())
      value = text;
  }
}

}  // namespace

VRNUnicodeString SdaiAppInstance::GetInstanceLabel() const { return Concat('#', id_); }

bool SdaiAppInstance::PutAttr(SdaiString attribute, const SdaiValue& value) {
  const int position = entity_->PositionOf(attribute);
  if (position == SdaiNameIndex::kAbsent) return RefuseAttribute(*entity_, attribute);
  // The definition is not null here: undeclared parts have no names in the index, so PositionOf
  // never gives their position.
  const SdaiPrimitiveH stored =
      SdaiCoercion(*entity_, *entity_->Attributes()[position]).Value(value);
  Values()[position] = stored;
  if (entity_->HasNamesakes() && stored.GetKind() == SdaiPrimitiveH::Kind::kString)
    ShareWithNamesakes(*this, attribute.View(), stored);
  return true;
}

bool SdaiAppInstance::AddMember(SdaiString attribute, const SdaiValue& member) {
  const int position = entity_->PositionOf(attribute);
  if (position == SdaiNameIndex::kAbsent) return RefuseAttribute(*entity_, attribute);
  const SdaiPrimitiveH stored =
      SdaiCoercion(*entity_, *entity_->Attributes()[position]).Member(member);
  // Returning before the aggregate is made keeps an unset attribute unset when the member is null.
  if (!stored.IsSet()) return true;

  SdaiStore& store = Model()->Store();
  SdaiPrimitiveH& aggregate = Values()[position];
  if (aggregate.GetKind() != SdaiPrimitiveH::Kind::kAggregate) aggregate = store.EmptyAggregate(1);
  store.Append(aggregate, stored);
  return true;
}

}  // namespace pelorin

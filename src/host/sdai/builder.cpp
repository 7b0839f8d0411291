/*
 * Creates entity instances and fills in their attributes, turning a null or false answer about an
 * unknown name into an exception where the caller asked for that. Make relies on TryMake for the
 * lookup, and the setters return a copy of the builder that points to the same instance, which
 * lets calls be chained.
 */
#include "host/sdai/builder.h"

#include "host/base/errors.h"

namespace pelorin {
namespace {

[[noreturn]] void FailForAttribute(const SdaiAppInstance& instance, SdaiString attribute) {
  throw VRNError(Concat(instance.GetInstanceTypeName(), " of schema ",
                        instance.Model()->SchemaName(), " has no attribute ", attribute.View(),
                        '.'));
}

}  // namespace

SdaiBuilder SdaiBuilder::Set(SdaiString attribute, const SdaiValue& value) const {
  if (instance_ && !instance_->PutAttr(attribute, value)) FailForAttribute(*instance_, attribute);
  return *this;
}

SdaiBuilder SdaiBuilder::Add(SdaiString attribute, const SdaiValue& member) const {
  if (instance_ && !instance_->AddMember(attribute, member))
    FailForAttribute(*instance_, attribute);
  return *this;
}

SdaiBuilder SdaiBuilder::SetIfDeclared(SdaiString attribute, const SdaiValue& value) const {
  // Asking the entity first keeps Set from throwing over a missing attribute; the chain then goes
  // on with the instance unchanged.
  return instance_ && instance_->Entity().AttrDefinition(attribute) ? Set(attribute, value) : *this;
}

SdaiBuilder TryMake(SdaiModel* model, SdaiString entity) {
  SdaiEntity* definition = model ? model->GetEntityDefinition(entity) : nullptr;
  return SdaiBuilder(definition ? definition->CreateEntityInstance() : nullptr);
}

SdaiBuilder Make(SdaiModel* model, SdaiString entity) {
  if (!model) throw VRNError(Concat("There is no model for an instance of ", entity.View(), '.'));
  const SdaiBuilder builder = TryMake(model, entity);
  // The null model is ruled out above, so a null builder is reported as an unknown entity.
  if (!builder)
    throw VRNError(Concat("Schema ", model->SchemaName(), " has no entity ", entity.View(), '.'));
  return builder;
}

}  // namespace pelorin

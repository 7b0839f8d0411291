// Makes an instance in one expression:
//
//   Make(model, "LENGTH_UNIT+SI_UNIT").Set("PREFIX", "MILLI").Set("NAME", "METRE")
//   Make(model, "MEASURE_WITH_UNIT").Set("VALUE_COMPONENT", Typed("LENGTH_MEASURE", 25.4))
#pragma once

#include "host/sdai/instance.h"
#include "host/sdai/model.h"
#include "host/sdai/value.h"

namespace pelorin {

// Stands for its instance wherever one is expected. With a null instance it does nothing.
class SdaiBuilder {
 public:
  explicit SdaiBuilder(SdaiAppInstance* instance) : instance_(instance) {}

  // PutAttr and AddMember, but an attribute that the entity lacks is a VRNError.
  SdaiBuilder Set(SdaiString attribute, const SdaiValue& value) const;
  SdaiBuilder Add(SdaiString attribute, const SdaiValue& member) const;
  // For an attribute that only some schemas give the entity.
  SdaiBuilder SetIfDeclared(SdaiString attribute, const SdaiValue& value) const;

  operator SdaiAppInstance*() const { return instance_; }
  SdaiAppInstance* operator->() const { return instance_; }

 private:
  SdaiAppInstance* instance_;
};

// Throws VRNError when the model is null or its schema lacks the entity.
SdaiBuilder Make(SdaiModel* model, SdaiString entity);
// Gives null instead.
SdaiBuilder TryMake(SdaiModel* model, SdaiString entity);

inline SdaiBuilder Make(SdaiModel& model, SdaiString entity) { return Make(&model, entity); }
inline SdaiBuilder TryMake(SdaiModel& model, SdaiString entity) { return TryMake(&model, entity); }

}  // namespace pelorin

// Turns what a caller writes into what an attribute's declared type holds.
#pragma once

#include <string_view>

#include "host/sdai/dictionary.h"
#include "host/sdai/entity.h"
#include "host/sdai/value.h"

namespace pelorin {

class SdaiStore;

// Stores values for one attribute. One that its type cannot hold is a VRNError.
class SdaiCoercion {
 public:
  SdaiCoercion(const SdaiEntity& entity, const SdaiAttr& attribute);

  SdaiPrimitiveH Value(const SdaiValue& value) const { return Coerce(value, attribute_.type); }
  // A member for the attribute's aggregate.
  SdaiPrimitiveH Member(const SdaiValue& value) const;

 private:
  class ListWriter;

  // A null type is one that the dictionary lacks; it takes any value as it is.
  SdaiPrimitiveH Coerce(const SdaiValue& value, const SdaiType* declared) const;
  SdaiPrimitiveH Copy(SdaiPrimitiveH stored, std::string_view type_name,
                      const SdaiType* declared) const;
  SdaiPrimitiveH IntoSelect(const SdaiValue& value, const SdaiType& select) const;
  SdaiPrimitiveH Untyped(const SdaiValue& value, const SdaiType* declared) const;

  // These take the underlying type.
  SdaiPrimitiveH From(const SdaiAppInstance* instance, const SdaiType* type) const;
  SdaiPrimitiveH From(std::int64_t integer, const SdaiType* type) const;
  SdaiPrimitiveH From(double real, const SdaiType* type) const;
  SdaiPrimitiveH From(SdaiLogical logical, const SdaiType* type) const;
  SdaiPrimitiveH From(std::string_view text, const SdaiType* type) const;
  SdaiPrimitiveH From(const SdaiEnum& item, const SdaiType* type) const;
  SdaiPrimitiveH From(const SdaiValue::List& list, const SdaiType* type) const;

  [[noreturn]] void Refuse(std::string_view what) const;

  const SdaiEntity& entity_;
  const SdaiAttr& attribute_;
  SdaiStore& store_;
};

}  // namespace pelorin

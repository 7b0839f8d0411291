/*
 * Holds the slower conversions behind the inline questions of a value. Most look through a typed
 * select with getValue, then check the kind before they read the payload. The lists of numbers
 * apply the same conversions to each member.
 */
#include "host/sdai/primitive.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/sdai/instance.h"
#include "host/sdai/store.h"

namespace pelorin {
namespace {

template <class Number>
std::optional<std::vector<Number>> AllAs(const SdaiAggrInstance& members,
                                         std::optional<Number> (SdaiPrimitiveH::*as)() const) {
  std::vector<Number> numbers;
  numbers.reserve(members.size());
  for (const SdaiPrimitiveH member : members) {
    const std::optional<Number> number = (member.*as)();
    // One member that does not convert voids the whole list: (1, 2.5) has reals but no integers.
    // An empty aggregate gives an empty list, not nothing.
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

}  // namespace

SdaiAppInstance* SdaiPrimitiveH::AsInstanceOf(SdaiString entity) const {
  SdaiAppInstance* instance = AsInstance();
  // The namespace is needed, as the member IsKindOf would hide the free function.
  return pelorin::IsKindOf(instance, entity) ? instance : nullptr;
}

SdaiPrimitiveH SdaiPrimitiveH::GetAttr(SdaiString attribute) const {
  return Attr(AsInstance(), attribute);
}

std::optional<double> SdaiPrimitiveH::ConvertToReal() const {
  if (GetKind() == Kind::kSelect) return getValue().AsReal();
  if (GetKind() != Kind::kInteger && GetKind() != Kind::kLongInteger) return std::nullopt;
  // A long integer beyond 2^53 may be rounded here.
  return static_cast<double>(SdaiStore::NumberOf(*this));
}

std::optional<int> SdaiPrimitiveH::ConvertToInteger() const {
  using Limits = std::numeric_limits<int>;
  // Covers selects, reals and long integers alike. A double holds every int exactly, so the limits
  // compare exactly, and they must be tested before the cast, which is undefined outside them: 3e9
  // gives nothing.
  const std::optional<double> real = AsReal();
  // A fraction is no part of an integer: 4.5 is none, where 4. is 4.
  if (real && *real >= Limits::min() && *real <= Limits::max() && *real == std::trunc(*real))
    return static_cast<int>(*real);
  return std::nullopt;
}

std::optional<std::string_view> SdaiPrimitiveH::AsString() const {
  if (getValue().GetKind() != Kind::kString) return std::nullopt;
  return SdaiStore::TextOf(getValue());
}

std::string_view SdaiPrimitiveH::AsEnumeration() const {
  return getValue().GetKind() == Kind::kEnumeration ? SdaiStore::TextOf(getValue()) : "";
}

std::optional<SdaiLogical> SdaiPrimitiveH::AsLogical() const {
  if (getValue().GetKind() != Kind::kLogical) return std::nullopt;
  return static_cast<SdaiLogical>(getValue().Number());
}

std::optional<bool> SdaiPrimitiveH::AsBoolean() const {
  // A value that is no logical is treated as unknown, so both give nothing.
  const SdaiLogical logical = AsLogical().value_or(SdaiLogical::kUnknown);
  if (logical == SdaiLogical::kUnknown) return std::nullopt;
  return logical == SdaiLogical::kTrue;
}

std::string_view SdaiPrimitiveH::SelectTypeName() const {
  // A select points to two values: the first holds its type name, the second is what getValue
  // returns.
  return GetKind() == Kind::kSelect ? SdaiStore::TextOf(*Pointer<SdaiPrimitiveH>()) : "";
}

bool SdaiAggrInstance::IsMember(const SdaiAppInstance* instance) const {
  // The range skips members that are no instances, so a search for null finds nothing.
  const SdaiInstanceRange instances = Instances();
  return std::find(instances.begin(), instances.end(), instance) != instances.end();
}

std::optional<std::vector<double>> SdaiAggrInstance::Reals() const {
  return AllAs(*this, &SdaiPrimitiveH::AsReal);
}

std::optional<std::vector<int>> SdaiAggrInstance::Integers() const {
  return AllAs(*this, &SdaiPrimitiveH::AsInteger);
}

}  // namespace pelorin

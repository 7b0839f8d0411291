#pragma once

#include <tuple>
#include <type_traits>
#include <variant>

namespace pelorin::geometry {

// Calls `visit` with every value inside `value` that it has an overload for, without looking into
// those values. Structs are opened through Fields(); indexes are not followed.
template <class Value, class Visitor>
void WalkFields(const Value& value, Visitor& visit) {
  const auto walk = [&visit](const auto&... inner) { (WalkFields(inner, visit), ...); };
  if constexpr (std::is_invocable_v<Visitor&, const Value&>) {
    visit(value);
  } else if constexpr (requires(Value & writable) { writable.Fields(); }) {
    // Fields() also serves loading, which is why it is not const. Nothing is written here.
    std::apply(walk, const_cast<Value&>(value).Fields());
  } else if constexpr (requires { value.valueless_by_exception(); }) {
    std::visit(walk, value);
  } else if constexpr (requires { value.has_value(); }) {
    if (value) walk(*value);
  } else if constexpr (requires { value.begin(); }) {
    for (const auto& element : value) walk(element);
  }
}

}  // namespace pelorin::geometry

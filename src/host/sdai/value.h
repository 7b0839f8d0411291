// The values that are written to a model.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "host/sdai/primitive.h"

namespace pelorin {

class SdaiListWriter;
struct SdaiSelectH;

// An enumeration item, by its name or by its position in the model's dictionary.
struct SdaiEnum {
  explicit SdaiEnum(std::string_view name) : item(name) {}
  explicit SdaiEnum(int position) : item(position) {}

  std::variant<std::string_view, int> item;
};

template <class T>
concept SdaiText = std::convertible_to<const T&, std::string_view> && !std::is_null_pointer_v<T>;

template <class T>
concept SdaiRange = !SdaiText<T> && requires(const T& range) {
  std::size(range);
  std::begin(range);
};

// The argument of Set, PutAttr and AddMember. It borrows texts and lists, so make it in the call.
// The attribute's declared type decides how it is stored: an integer becomes a real, a text an
// enumeration item, and a plain value goes into the one type of a select that can hold it.
//
//   instance, builder            nullptr and std::nullopt leave the attribute unset
//   "text", 3, 2.5, true         SdaiLogical::kUnknown, SdaiEnum("MILLI"), SdaiEnum(0)
//   Typed("LENGTH_MEASURE", 1.)  a value read by GetAttr; an optional of any of these
//   {a, b}, {{1, 2}, {3, 4}}     any sized range, also of ranges; ListOf(...); Rows(...)
//
// A list leaves out its null members; {} is the empty list.
class SdaiValue {
 public:
  struct List {
    const void* members;
    size_t size;
    void (*write)(const List& list, SdaiListWriter& writer);
  };
  using Content = std::variant<std::monostate, const SdaiAppInstance*, std::int64_t, double,
                               SdaiLogical, std::string_view, SdaiEnum, List, SdaiPrimitiveH>;

  SdaiValue(std::nullopt_t) {}
  template <class T>
  requires std::convertible_to<const T&, const SdaiAppInstance*> SdaiValue(const T& instance)
      : content_(static_cast<const SdaiAppInstance*>(instance)) {}
  template <std::integral T>
  SdaiValue(T number) : content_(static_cast<std::int64_t>(number)) {}
  template <std::floating_point T>
  SdaiValue(T number) : content_(static_cast<double>(number)) {}
  template <std::integral T>
  requires std::same_as<T, bool> SdaiValue(T truth)
      : content_(truth ? SdaiLogical::kTrue : SdaiLogical::kFalse) {}
  SdaiValue(SdaiLogical logical) : content_(logical) {}
  template <SdaiText T>
  SdaiValue(const T& text) : content_(std::string_view(text)) {}
  SdaiValue(SdaiEnum item) : content_(item) {}
  SdaiValue(SdaiPrimitiveH stored) : content_(stored) {}
  inline SdaiValue(const SdaiSelectH& select);
  template <class T>
  SdaiValue(const std::optional<T>& value) {
    if (value) *this = SdaiValue(*value);
  }

  SdaiValue(List list) : content_(list) {}
  SdaiValue(std::initializer_list<SdaiValue> members);
  template <SdaiRange T>
  SdaiValue(const T& range);

  const Content& Get() const { return content_; }
  // Empty unless the value is typed.
  std::string_view TypeName() const { return type_name_; }

 private:
  Content content_;
  std::string_view type_name_;
};

// A value with the name of its type, for an attribute of a select type.
struct SdaiSelectH {
  std::string_view type_name;
  SdaiValue value;
};

inline SdaiSelectH Typed(std::string_view type_name, const SdaiValue& value) {
  return {type_name, value};
}

inline SdaiValue::SdaiValue(const SdaiSelectH& select)
    : content_(select.value.content_), type_name_(select.type_name) {}

// Takes the members of a list, one by one, straight into the model.
class SdaiListWriter {
 public:
  virtual void Add(const SdaiValue& member) = 0;

 protected:
  ~SdaiListWriter() = default;
};

template <SdaiRange T>
SdaiValue::SdaiValue(const T& range)
    : content_(List{&range, std::size(range), [](const List& list, SdaiListWriter& writer) {
                      for (const auto& member : *static_cast<const T*>(list.members))
                        writer.Add(member);
                    }}) {}

// A list whose members are computed as it is stored, so that a big one is never held twice.
template <class MemberAt>
struct SdaiComputedList {
  size_t count;
  MemberAt member_at;

  operator SdaiValue() const {
    return SdaiValue::List{this, count, [](const SdaiValue::List& list, SdaiListWriter& writer) {
                             const auto& self = *static_cast<const SdaiComputedList*>(list.members);
                             for (size_t i = 0; i < list.size; ++i) writer.Add(self.member_at(i));
                           }};
  }
};

// ListOf(3, [](size_t i) { return i + 1; }) is (1, 2, 3).
template <class MemberAt>
SdaiComputedList<MemberAt> ListOf(size_t count, MemberAt member_at) {
  return {count, member_at};
}

// ListOf(points, [](const Point& p) { return std::array{p.x, p.y, p.z}; })
template <SdaiRange Range, class ToMember>
auto ListOf(const Range& range, ToMember to_member) {
  return ListOf(std::size(range), [&range, to_member](size_t i) { return to_member(range[i]); });
}

// A flat array as a list of rows: Rows(xyz, 3) is ((x, y, z), (x, y, z), ...).
template <SdaiRange Range>
auto Rows(const Range& flat, size_t width) {
  return ListOf(width == 0 ? 0 : std::size(flat) / width,
                [&flat, width](size_t i) { return std::span(std::data(flat) + i * width, width); });
}

}  // namespace pelorin

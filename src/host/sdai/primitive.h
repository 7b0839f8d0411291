// The values that a model holds, as they are read. They are valid as long as the model is.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/base/text.h"
#include "host/sdai/name.h"

namespace pelorin {

class SdaiAggrInstance;
class SdaiAppInstance;
class SdaiInstanceRange;

enum class SdaiLogical { kFalse, kTrue, kUnknown };

// One value, in eight bytes. Asking it for what it is not gives nothing, never an error, so
// questions chain: point->GetAttr("COORDINATES")[2].AsReal(). A typed select answers as the value
// that it holds.
class SdaiPrimitiveH {
 public:
  enum class Kind : std::uint8_t {
    kReal,
    kUnset,
    kDerived,    // "*" in a file; reads as unset
    kReference,  // an instance number, only while a file is being read
    kInteger,
    kLongInteger,  // one that needs more than 48 bits
    kLogical,
    kString,
    kEnumeration,
    kBinary,
    kInstance,
    kAggregate,
    kSelect,
  };

  SdaiPrimitiveH() = default;

  Kind GetKind() const {
    const auto tag = bits_ >> kPayloadBits;
    return tag > kRealTag ? static_cast<Kind>(tag - kRealTag) : Kind::kReal;
  }
  bool IsSet() const { return GetKind() == Kind::kReal || GetKind() >= Kind::kInteger; }

  // Null when the value is no instance, or none of that kind.
  SdaiAppInstance* AsInstance() const {
    return GetKind() == Kind::kInstance ? Pointer<SdaiAppInstance>() : nullptr;
  }
  SdaiAppInstance* AsInstanceOf(SdaiString entity) const;
  bool IsKindOf(SdaiString entity) const { return AsInstanceOf(entity) != nullptr; }
  SdaiPrimitiveH GetAttr(SdaiString attribute) const;

  // Integers and reals read as each other. A real from a file is always finite. AsInteger gives
  // nothing for a real with a fraction, which no integer is, or for a number that an int cannot
  // hold.
  std::optional<double> AsReal() const {
    if (GetKind() == Kind::kReal) return std::bit_cast<double>(bits_);
    return ConvertToReal();
  }
  std::optional<int> AsInteger() const {
    if (GetKind() == Kind::kInteger && Number() == static_cast<int>(Number()))
      return static_cast<int>(Number());
    return ConvertToInteger();
  }

  // UTF-8, with every escape resolved.
  std::optional<std::string_view> AsString() const;
  // The same as a copy; empty when the value is no string.
  VRNUnicodeString Text() const { return VRNUnicodeString(AsString().value_or("")); }
  // The item's upper-case name, without dots; empty when the value is no enumeration.
  std::string_view AsEnumeration() const;

  std::optional<SdaiLogical> AsLogical() const;
  // Nothing for "unknown" too.
  std::optional<bool> AsBoolean() const;

  // "LENGTH_MEASURE" for LENGTH_MEASURE(2.5); empty when the value is no typed select.
  std::string_view SelectTypeName() const;
  // What a typed select holds; any other value is itself.
  SdaiPrimitiveH getValue() const {
    return GetKind() == Kind::kSelect ? Pointer<SdaiPrimitiveH>()[1] : *this;
  }

  bool IsAggregate() const { return getValue().GetKind() == Kind::kAggregate; }
  // Empty when the value is no aggregate.
  inline SdaiAggrInstance AsAggregate() const;
  // Unset when there is no such member.
  inline SdaiPrimitiveH operator[](size_t index) const;
  // Short for AsAggregate().Instances().
  inline SdaiInstanceRange Instances() const;

 private:
  friend class SdaiStore;

  // A real is its own bits. Every other value is a NaN: 16 bits of tag, 48 of number or address.
  static constexpr int kPayloadBits = 48;
  static constexpr std::uint64_t kRealTag = 0xFFF0;
  static constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << kPayloadBits) - 1;

  // Stands before an aggregate's members.
  struct AggregateHead {
    std::uint32_t size;
    std::uint32_t capacity;
  };

  static constexpr std::uint64_t Bits(Kind kind, std::uint64_t payload) {
    return (kRealTag + static_cast<std::uint64_t>(kind)) << kPayloadBits | (payload & kPayloadMask);
  }
  std::int64_t Number() const {
    return static_cast<std::int64_t>(bits_ << (64 - kPayloadBits)) >> (64 - kPayloadBits);
  }
  template <class T>
  T* Pointer() const {
    return reinterpret_cast<T*>(bits_ & kPayloadMask);  // NOLINT(performance-no-int-to-ptr)
  }
  std::optional<double> ConvertToReal() const;
  std::optional<int> ConvertToInteger() const;

  std::uint64_t bits_ = Bits(Kind::kUnset, 0);
};

// The members of an aggregate that are instances, for a range-for; never null.
class SdaiInstanceRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SdaiAppInstance*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = SdaiAppInstance*;

    Iterator() = default;
    Iterator(const SdaiPrimitiveH* at, const SdaiPrimitiveH* end) : at_(at), end_(end) {
      while (at_ != end_ && !at_->AsInstance()) ++at_;
    }
    SdaiAppInstance* operator*() const { return at_->AsInstance(); }
    Iterator& operator++() { return *this = Iterator(at_ + 1, end_); }
    Iterator operator++(int) {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const SdaiPrimitiveH* at_ = nullptr;
    const SdaiPrimitiveH* end_ = nullptr;
  };

  SdaiInstanceRange(const SdaiPrimitiveH* begin, const SdaiPrimitiveH* end)
      : begin_(begin, end), end_(end, end) {}

  Iterator begin() const { return begin_; }
  Iterator end() const { return end_; }
  bool empty() const { return begin_ == end_; }
  // Null when there is none.
  SdaiAppInstance* First() const { return empty() ? nullptr : *begin_; }
  std::vector<SdaiAppInstance*> ToVector() const { return {begin_, end_}; }

 private:
  Iterator begin_;
  Iterator end_;
};

// A view of a list, set or array. Members added later are not in it. A reference to nothing keeps
// its place, as an unset member.
class SdaiAggrInstance {
 public:
  SdaiAggrInstance() = default;
  explicit SdaiAggrInstance(std::span<const SdaiPrimitiveH> members) : members_(members) {}

  const SdaiPrimitiveH* begin() const { return members_.data(); }
  const SdaiPrimitiveH* end() const { return members_.data() + members_.size(); }
  size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  int GetMemberCount() const { return static_cast<int>(size()); }
  // Unset when there is no such member.
  SdaiPrimitiveH operator[](size_t index) const {
    return index < size() ? members_[index] : SdaiPrimitiveH();
  }

  SdaiInstanceRange Instances() const { return {begin(), end()}; }
  // A linear search.
  bool IsMember(const SdaiAppInstance* instance) const;
  // Nothing unless every member is such a number.
  std::optional<std::vector<double>> Reals() const;
  std::optional<std::vector<int>> Integers() const;

 private:
  std::span<const SdaiPrimitiveH> members_;
};

inline SdaiAggrInstance SdaiPrimitiveH::AsAggregate() const {
  if (!IsAggregate()) return {};
  const auto* head = getValue().Pointer<const AggregateHead>();
  return SdaiAggrInstance({reinterpret_cast<const SdaiPrimitiveH*>(head + 1), head->size});
}

inline SdaiPrimitiveH SdaiPrimitiveH::operator[](size_t index) const {
  return AsAggregate()[index];
}

inline SdaiInstanceRange SdaiPrimitiveH::Instances() const { return AsAggregate().Instances(); }

}  // namespace pelorin

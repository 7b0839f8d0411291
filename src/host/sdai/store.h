// The memory of one model: makes its values, and frees them all at once.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/sdai/primitive.h"

namespace pelorin {

class SdaiStore {
 public:
  using Kind = SdaiPrimitiveH::Kind;

  // The largest number that fits in a value itself.
  static constexpr std::int64_t kMaxShortNumber = SdaiPrimitiveH::kPayloadMask >> 1;

  // Aligned for a value.
  void* Allocate(size_t bytes) {
    constexpr size_t kAlignment = alignof(SdaiPrimitiveH);
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes > free_.size()) return AllocateInNewBlock(bytes);
    return std::exchange(free_, free_.subspan(bytes)).data();
  }
  size_t BytesUsed() const { return bytes_used_; }

  static SdaiPrimitiveH Derived() { return Tagged(Kind::kDerived, 0); }
  static SdaiPrimitiveH Reference(std::int64_t id) { return Tagged(Kind::kReference, id); }
  static SdaiPrimitiveH Logical(SdaiLogical logical) {
    return Tagged(Kind::kLogical, static_cast<std::uint64_t>(logical));
  }
  static SdaiPrimitiveH Instance(const SdaiAppInstance* instance) {
    return Pointing(Kind::kInstance, instance);
  }
  static SdaiPrimitiveH Real(double real) {
    SdaiPrimitiveH value;
    // Only this NaN is sure not to look like a tagged value.
    value.bits_ = std::bit_cast<std::uint64_t>(
        std::isnan(real) ? std::numeric_limits<double>::quiet_NaN() : real);
    return value;
  }
  SdaiPrimitiveH Integer(std::int64_t integer);
  // A string, an enumeration item or the digits of a binary.
  SdaiPrimitiveH Text(Kind kind, std::string_view text);
  SdaiPrimitiveH Select(std::string_view type_name, SdaiPrimitiveH value);
  SdaiPrimitiveH EmptyAggregate(size_t capacity);
  SdaiPrimitiveH Aggregate(std::span<const SdaiPrimitiveH> members);
  // Moves the aggregate when it is full.
  void Append(SdaiPrimitiveH& aggregate, SdaiPrimitiveH member);

  // Each takes a value of its kind only.
  static std::int64_t NumberOf(SdaiPrimitiveH value) {
    return value.GetKind() == Kind::kLongInteger ? *value.Pointer<std::int64_t>() : value.Number();
  }
  static std::string_view TextOf(SdaiPrimitiveH value) {
    const auto* size = value.Pointer<const TextSize>();
    return {reinterpret_cast<const char*>(size + 1), *size};
  }
  // The members of an aggregate, the value in a typed select; otherwise empty.
  static std::span<SdaiPrimitiveH> Within(SdaiPrimitiveH value) {
    if (value.GetKind() == Kind::kSelect) return {value.Pointer<SdaiPrimitiveH>() + 1, 1};
    if (value.GetKind() != Kind::kAggregate) return {};
    auto* head = value.Pointer<Head>();
    return {reinterpret_cast<SdaiPrimitiveH*>(head + 1), head->size};
  }

 private:
  using Head = SdaiPrimitiveH::AggregateHead;
  using TextSize = std::uint32_t;  // stands before the characters

  static SdaiPrimitiveH Tagged(Kind kind, std::uint64_t payload) {
    SdaiPrimitiveH value;
    value.bits_ = SdaiPrimitiveH::Bits(kind, payload);
    return value;
  }
  static SdaiPrimitiveH Pointing(Kind kind, const void* address) {
    return Tagged(kind, reinterpret_cast<std::uintptr_t>(address));
  }

  void* AllocateInNewBlock(size_t bytes);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::span<std::byte> free_;
  size_t bytes_used_ = 0;
  // A cache by hash: a file's few much-repeated texts ('', 'NONE', item names) are stored once.
  std::array<SdaiPrimitiveH, 256> recent_texts_;
};

}  // namespace pelorin

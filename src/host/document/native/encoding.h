// Values to bytes and back. A struct takes part by listing its members in Fields(); numbers, texts,
// the standard containers and the maths types are known. Numbers are little-endian.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "host/base/errors.h"
#include "host/math/transformation.h"

namespace pelorin {

static_assert(std::endian::native == std::endian::little);

// Stored as it lies in memory: it has no padding, and every bit pattern is a value.
template <class T>
constexpr bool kIsPlain =
    (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> ||
    std::is_same_v<T, VRNMathVector> || std::is_same_v<T, VRNMathBox> ||
    std::is_same_v<T, VRNMath3x3Matrix> || std::is_same_v<T, VRNMathTransformation>;
template <class T, size_t N>
constexpr bool kIsPlain<std::array<T, N>> = kIsPlain<T>;

template <class T>
concept Plain = kIsPlain<T>;
template <class T>
concept Record = requires(T record) {
  record.Fields();
};
template <class T>
concept Sequence = requires(T sequence) {
  sequence.resize(0);
};
template <class T>
concept Mapping = requires {
  typename T::mapped_type;
};
template <class T>
concept TupleLike = !Plain<T> && requires {
  std::tuple_size<T>::value;
};

class Encoder {
 public:
  std::string Take() && { return std::move(bytes_); }

  void Put(const Plain auto& value) { PutBytes(&value, sizeof value); }
  void Put(bool flag) { bytes_ += static_cast<char>(flag); }
  void Put(std::monostate /*nothing*/) {}

  // Fields() serves both directions, so it is not const; nothing is changed through it here.
  template <Record T>
  void Put(const T& record) {
    Put(const_cast<T&>(record).Fields());
  }
  void Put(const TupleLike auto& tuple) {
    std::apply([&](const auto&... members) { (Put(members), ...); }, tuple);
  }
  template <class T>
  requires Sequence<T> || Mapping<T>
  void Put(const T& range) {
    PutCount(range.size());
    if constexpr (Plain<typename T::value_type>) {
      PutBytes(range.data(), range.size() * sizeof(typename T::value_type));
    } else {
      for (const auto& member : range) Put(member);
    }
  }
  template <class T>
  void Put(const std::optional<T>& value) {
    Put(value.has_value());
    if (value) Put(*value);
  }
  template <class T>
  void Put(const std::shared_ptr<const T>& value) {
    Put(value != nullptr);
    if (value) Put(*value);
  }
  template <class... Ts>
  void Put(const std::variant<Ts...>& choice) {
    PutCount(choice.index());
    std::visit([&](const auto& chosen) { Put(chosen); }, choice);
  }

 private:
  void PutBytes(const void* data, size_t size) {
    if (size > 0) bytes_.append(static_cast<const char*>(data), size);
  }
  // Seven bits to a byte; the eighth says that more follow.
  void PutCount(size_t count) {
    for (; count >= 0x80; count >>= 7) bytes_ += static_cast<char>(count | 0x80);
    bytes_ += static_cast<char>(count);
  }

  std::string bytes_;
};

// Throws VRNError on bytes that no Encoder wrote. Memory grows with the bytes read, never with a
// count that they state.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  void Get(Plain auto& value) { GetBytes(&value, sizeof value); }
  void Get(bool& flag) { flag = GetCount(1) != 0; }
  void Get(std::monostate& /*nothing*/) {}

  void Get(Record auto& record) {
    auto fields = record.Fields();
    Get(fields);
  }
  void Get(TupleLike auto& tuple) {
    std::apply([&](auto&... members) { (Get(members), ...); }, tuple);
  }
  template <Sequence T>
  void Get(T& sequence) {
    using Member = typename T::value_type;
    if constexpr (Plain<Member>) {
      sequence.resize(GetCount(rest_.size() / sizeof(Member)));
      GetBytes(sequence.data(), sequence.size() * sizeof(Member));
    } else {
      sequence.clear();
      GetEach<Member>([&](Member& member) { sequence.push_back(std::move(member)); });
    }
  }
  template <Mapping T>
  void Get(T& mapping) {
    using Entry = std::pair<typename T::key_type, typename T::mapped_type>;
    GetEach<Entry>([&](Entry& entry) { mapping.insert(std::move(entry)); });
  }
  template <class T>
  void Get(std::optional<T>& value) {
    value.reset();
    if (GetCount(1) != 0) Get(value.emplace());
  }
  template <class T>
  void Get(std::shared_ptr<const T>& value) {
    if (GetCount(1) == 0) return;
    const auto made = std::make_shared<T>();
    Get(*made);
    value = made;
  }
  template <class... Ts>
  void Get(std::variant<Ts...>& choice) {
    const size_t index = GetCount(sizeof...(Ts) - 1);
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((I == index ? Get(choice.template emplace<I>()) : void()), ...);
    }
    (std::index_sequence_for<Ts...>());
  }

 private:
  // Bounds the recursion through types that hold lists of themselves.
  static constexpr int kDeepestNesting = 600;

  [[noreturn]] static void Fail() { throw VRNError("its content is malformed"); }

  template <class Member>
  void GetEach(auto keep) {
    if (++nesting_ > kDeepestNesting) Fail();
    for (size_t left = GetCount(rest_.size()); left > 0; --left) {
      Member member{};
      Get(member);
      keep(member);
    }
    --nesting_;
  }
  void GetBytes(void* data, size_t size) {
    if (size > rest_.size()) Fail();
    if (size > 0) std::memcpy(data, rest_.data(), size);
    rest_.remove_prefix(size);
  }
  size_t GetCount(size_t most) {
    size_t count = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      std::uint8_t byte = 0;
      Get(byte);
      count |= static_cast<size_t>(byte & 0x7F) << shift;
      if (count > most) break;
      if (byte < 0x80) return count;
    }
    Fail();
  }

  std::string_view rest_;
  int nesting_ = 0;
};

}  // namespace pelorin

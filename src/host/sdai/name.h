// The names of entities, attributes and types, made for look-ups in inner loops.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pelorin {

// An upper-case name with its hash, which for a literal is known at compile time. Like a
// string_view it borrows the text.
class SdaiString {
 public:
  template <class Text>
  requires std::convertible_to<const Text&, std::string_view>
  constexpr SdaiString(const Text& text) : text_(text), hash_(HashOf(text_)) {}
  // The text up to its NUL, or its first `length` characters.
  constexpr SdaiString(const char* text, std::uint64_t length)
      : SdaiString(std::string_view(text).substr(0, length)) {}

  constexpr std::string_view View() const { return text_; }
  constexpr std::uint64_t Hash() const { return hash_; }

  friend constexpr bool operator==(const SdaiString& a, const SdaiString& b) {
    return a.hash_ == b.hash_ && a.text_ == b.text_;
  }
  struct Hasher {
    size_t operator()(const SdaiString& name) const noexcept { return name.hash_; }
  };

 private:
  static constexpr size_t kWord = sizeof(std::uint64_t);

  static constexpr std::uint64_t Word(const char* bytes, size_t count) {
    std::uint64_t word = 0;
    if (count == kWord && !std::is_constant_evaluated()) {
      std::memcpy(&word, bytes, kWord);  // as the loop does, on a little-endian machine
    } else {
      for (size_t i = 0; i < count; ++i) word |= std::uint64_t{std::uint8_t(bytes[i])} << (8 * i);
    }
    return word;
  }
  static constexpr std::uint64_t Mix(std::uint64_t bits) {
    bits *= 0x9E3779B97F4A7C15;
    return bits ^ (bits >> 32);
  }
  static constexpr std::uint64_t HashOf(std::string_view text) {
    const size_t size = text.size();
    std::uint64_t hash = Mix(size + 1);
    if (size < kWord) return Mix(hash ^ Word(text.data(), size));
    for (size_t at = 0; at + kWord < size; at += kWord) hash = Mix(hash ^ Word(&text[at], kWord));
    return Mix(hash ^ Word(&text[size - kWord], kWord));
  }

  std::string_view text_;
  std::uint64_t hash_;
};

// A small fixed map from names to numbers. It knows a name by its 64-bit hash alone, so a look-up
// is one probe and reads no text.
class SdaiNameIndex {
 public:
  static constexpr int kAbsent = -1;

  explicit SdaiNameIndex(size_t capacity = 0);

  // A name that is already there keeps its number.
  void Add(SdaiString name, int number);
  int Find(SdaiString name) const { return entries_[PlaceOf(name)].number; }

 private:
  struct Entry {
    std::uint64_t hash = 0;
    int number = kAbsent;
  };

  size_t PlaceOf(SdaiString name) const {
    size_t place = name.Hash() & mask_;
    while (entries_[place].hash != name.Hash() && entries_[place].number != kAbsent)
      place = (place + 1) & mask_;
    return place;
  }

  std::vector<Entry> entries_;
  size_t mask_;
};

}  // namespace pelorin

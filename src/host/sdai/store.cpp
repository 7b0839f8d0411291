/*
 * Carves a model's values out of blocks that are freed only with the store. Small values sit in
 * the handle itself, while longer ones are written to a block and the handle points there. Nothing
 * is given back singly, so a replaced value keeps its memory.
 */
#include "host/sdai/store.h"

#include <algorithm>
#include <memory>

#include "host/base/errors.h"

namespace pelorin {
namespace {

constexpr size_t kSmallestBlock = 4 << 10;
constexpr size_t kLargestBlock = 1 << 20;

std::uint32_t CheckedSize(size_t size) {
  if (size > std::numeric_limits<std::int32_t>::max())
    throw VRNError("A text or a list is too long for a STEP model.");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

void* SdaiStore::AllocateInNewBlock(size_t bytes) {
  // Blocks grow with the store: after 40,000 bytes the next has 10,000, within 4 KiB and 1 MiB. A
  // larger request gets a block of its own size.
  const size_t size = std::max(bytes, std::clamp(bytes_used_ / 4, kSmallestBlock, kLargestBlock));
  std::byte* block = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
  bytes_used_ += size;
  // Keeps whichever remainder is larger, so a big request doesn't waste the block in use.
  if (size - bytes > free_.size()) free_ = {block + bytes, size - bytes};
  return block;
}

SdaiPrimitiveH SdaiStore::Integer(std::int64_t integer) {
  if (-kMaxShortNumber <= integer && integer <= kMaxShortNumber)
    return Tagged(Kind::kInteger, integer);
  return Pointing(Kind::kLongInteger,
                  std::construct_at(static_cast<std::int64_t*>(Allocate(sizeof integer)), integer));
}

SdaiPrimitiveH SdaiStore::Text(Kind kind, std::string_view text) {
  // Texts that share a slot displace each other, which costs only a second copy.
  SdaiPrimitiveH& recent = recent_texts_[SdaiString(text).Hash() % recent_texts_.size()];
  if (recent.GetKind() == kind && TextOf(recent) == text) return recent;

  const TextSize length = CheckedSize(text.size());
  auto* size = std::construct_at(static_cast<TextSize*>(Allocate(sizeof length + length)), length);
  std::ranges::copy(text, reinterpret_cast<char*>(size + 1));
  return recent = Pointing(kind, size);
}

SdaiPrimitiveH SdaiStore::Select(std::string_view type_name, SdaiPrimitiveH value) {
  const std::array pair = {Text(Kind::kEnumeration, type_name), value};
  auto* stored = static_cast<SdaiPrimitiveH*>(Allocate(sizeof pair));
  std::uninitialized_copy(pair.begin(), pair.end(), stored);
  return Pointing(Kind::kSelect, stored);
}

SdaiPrimitiveH SdaiStore::EmptyAggregate(size_t capacity) {
  const Head head{.size = 0, .capacity = CheckedSize(capacity)};
  void* memory = Allocate(sizeof head + capacity * sizeof(SdaiPrimitiveH));
  return Pointing(Kind::kAggregate, std::construct_at(static_cast<Head*>(memory), head));
}

SdaiPrimitiveH SdaiStore::Aggregate(std::span<const SdaiPrimitiveH> members) {
  const SdaiPrimitiveH aggregate = EmptyAggregate(members.size());
  Head& head = *aggregate.Pointer<Head>();
  // Set first, because Within takes its length from the head.
  head.size = head.capacity;
  std::uninitialized_copy(members.begin(), members.end(), Within(aggregate).data());
  return aggregate;
}

void SdaiStore::Append(SdaiPrimitiveH& aggregate, SdaiPrimitiveH member) {
  if (const Head full = *aggregate.Pointer<Head>(); full.size == full.capacity) {
    const std::span<const SdaiPrimitiveH> members = Within(aggregate);
    // Capacity grows from 0 to 1, 3, 7. Other handles to the old aggregate don't see the new
    // members.
    aggregate = EmptyAggregate(2 * members.size() + 1);
    std::uninitialized_copy(members.begin(), members.end(), Within(aggregate).data());
    aggregate.Pointer<Head>()->size = full.size;
  }
  // Counts the new member first, so that back() is its slot.
  ++aggregate.Pointer<Head>()->size;
  std::construct_at(&Within(aggregate).back(), member);
}

}  // namespace pelorin

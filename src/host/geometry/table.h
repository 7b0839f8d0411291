#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace pelorin::geometry {

// A row of a Table<Row>; false when it names none.
template <class Row>
struct Index {
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  uint32_t value = kNone;

  explicit operator bool() const { return value != kNone; }
  auto operator<=>(const Index&) const = default;
  auto Fields() { return std::tie(value); }
};

// Rows are only ever added, so an index stays valid for the life of its table.
template <class Row>
class Table {
 public:
  Index<Row> Add(Row row) {
    rows_.push_back(std::move(row));
    return {static_cast<uint32_t>(rows_.size() - 1)};
  }

  bool Has(Index<Row> index) const { return index.value < rows_.size(); }
  const Row& operator[](Index<Row> index) const { return rows_[index.value]; }
  Row& operator[](Index<Row> index) { return rows_[index.value]; }

  uint32_t size() const { return static_cast<uint32_t>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

  auto Fields() { return std::tie(rows_); }

 private:
  std::vector<Row> rows_;
};

}  // namespace pelorin::geometry

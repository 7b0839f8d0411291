// Reads parameter lists, those of the header and of instances alike, into a store.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/sdai/part21_lexer.h"
#include "host/sdai/store.h"

namespace pelorin {

class Part21Parameters {
 public:
  Part21Parameters(Part21Lexer& lexer, SdaiStore& store) : lexer_(lexer), store_(store) {}

  // Reads "(a, b, ...)" and adds its values to those held. References stay numbers.
  void ReadList() { ReadMembers(0); }
  // Reads "#n".
  std::int64_t ReadInstanceNumber();

  std::span<const SdaiPrimitiveH> Values() const { return values_; }
  // Whether one of them, or of their members, was too large for a real, and is unset.
  bool HasOverflow() const { return overflow_; }
  void Clear() {
    values_.clear();
    overflow_ = false;
  }

 private:
  void ReadMembers(int depth);
  SdaiPrimitiveH ReadValue(int depth);
  SdaiPrimitiveH ReadAggregate(int depth);
  SdaiPrimitiveH ReadTyped(int depth);
  SdaiPrimitiveH SimpleValue();
  SdaiPrimitiveH Number(std::string_view text);

  Part21Lexer& lexer_;
  SdaiStore& store_;
  std::vector<SdaiPrimitiveH> values_;  // the lists that are still open, one after the other
  bool overflow_ = false;
};

}  // namespace pelorin

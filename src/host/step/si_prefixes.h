#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace pelorin {

// The power of ten that an upper-case SI prefix stands for; 0 for the empty one.
constexpr std::optional<int> SiPrefixExponent(std::string_view prefix) {
  constexpr std::pair<std::string_view, int> kPrefixes[] = {
      {"", 0},      {"MILLI", -3}, {"CENTI", -2}, {"DECI", -1},   {"MICRO", -6}, {"KILO", 3},
      {"NANO", -9}, {"DECA", 1},   {"HECTO", 2},  {"MEGA", 6},    {"GIGA", 9},   {"TERA", 12},
      {"PETA", 15}, {"EXA", 18},   {"PICO", -12}, {"FEMTO", -15}, {"ATTO", -18},
  };
  for (const auto& [name, exponent] : kPrefixes) {
    if (name == prefix) return exponent;
  }
  return std::nullopt;
}

}  // namespace pelorin

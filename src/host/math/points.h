#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pelorin {

// Equal points, -0 and 0 among them, hash alike; the bits are mixed, as grids of small integers
// would crowd a plain combination.
template <std::floating_point T>
size_t HashOfPoint(const std::array<T, 3>& point) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
  for (const T coordinate : point) {
    hash ^= std::bit_cast<Bits>(coordinate == 0 ? T{0} : coordinate);
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
  }
  return static_cast<size_t>(hash);
}

// The length of a polyline of `count` single-precision points, `at(k)` giving point k: each
// distance in single precision, the sum in double.
template <class PointAt>
double PolylineLength(size_t count, PointAt at) {
  double length = 0;
  for (size_t k = 1; k < count; ++k) {
    const std::array<float, 3> a = at(k - 1);
    const std::array<float, 3> b = at(k);
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

}  // namespace pelorin

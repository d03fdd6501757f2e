// The inverse of an odd word modulo 2^64, which trial division and both
// strong tests multiply by.
#pragma once

#include <cstdint>

namespace primality {

// x⁻¹ mod 2^64; needs x odd. Newton's iteration doubles the number of correct
// low bits each step, starting from (3x) XOR 2, which is correct to five
// (Montgomery's observation): four steps, each on the path to the first
// product of a test.
constexpr std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  std::uint64_t inverse = (3 * x) ^ 2;
  for (int i = 0; i < 4; ++i) inverse *= 2 - x * inverse;
  return inverse;
}

}  // namespace primality

// The inverse of an odd word modulo 2^64, which trial division and both
// strong tests multiply by.
#pragma once

#include <cstdint>

#include "contract/precondition.hpp"

namespace primality {

// x⁻¹ mod 2^64, for odd x. From s = (3x) XOR 2, correct to five low bits
// (Montgomery's observation), y = 1 − x·s is a multiple of 2^5, so y^16 is
// one of 2^80 and x·s·(1 + y)(1 + y²)(1 + y⁴)(1 + y⁸) = 1 − y^16 ≡ 1. The
// powers of y are squared while the product is formed: five products on the
// path from x, where Newton's four steps take eight.
constexpr std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  PIERWSZA_PRECONDITION(x % 2 == 1);
  const std::uint64_t start = (3 * x) ^ 2;
  const std::uint64_t y = 1 - x * start;
  const std::uint64_t y2 = y * y;
  const std::uint64_t y4 = y2 * y2;
  return start * (1 + y) * (1 + y2) * (1 + y4) * (1 + y4 * y4);
}

}  // namespace primality

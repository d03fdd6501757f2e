// Division modulo n by a small integer, as the strong Lucas test divides by
// its parameter Q: a multiple of the divisor is found among a few values
// congruent to the dividend, and divided exactly.
#pragma once

#include <cstdint>
#include <numeric>

#include "contract/precondition.hpp"
#include "primality/inverse.hpp"
#include "primality/montgomery.hpp"

namespace primality {

// |x|, which holds even for the most negative x.
inline std::uint64_t magnitude_of(std::int64_t x) {
  return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
}

// a/divisor mod n, for a < n and an odd divisor prime to n. In either form.
// Of a, a + n, …, a + (divisor − 1)·n exactly one is a multiple of the
// divisor, and its quotient, below n, is that multiple times the divisor's
// inverse mod 2^64, even when the multiple overflows.
inline std::uint64_t divide_by_odd(const montgomery& m, std::uint64_t a, std::uint64_t divisor) {
  PIERWSZA_PRECONDITION(a < m.n && divisor % 2 == 1 && std::gcd(divisor, m.n) == 1);
  const std::uint64_t n_mod_divisor = m.n % divisor;
  // j = −a·n⁻¹ mod divisor, by adding n mod divisor to a mod divisor until
  // the divisor divides the sum: fewer than `divisor` additions of small
  // numbers, where a remainder each would cost a division.
  std::uint64_t j = 0;
  for (std::uint64_t r = a % divisor; r != 0; ++j) {
    r = r >= divisor - n_mod_divisor ? r - (divisor - n_mod_divisor) : r + n_mod_divisor;
  }
  return (a + j * m.n) * inverse_mod_2_64(divisor);
}

// a/divisor mod n, for a < n and a divisor other than 0 and prime to n. In
// either form.
inline std::uint64_t divide(const montgomery& m, std::uint64_t a, std::int64_t divisor) {
  std::uint64_t magnitude = magnitude_of(divisor);
  PIERWSZA_PRECONDITION(a < m.n && divisor != 0 && std::gcd(magnitude, m.n) == 1);
  for (; magnitude % 2 == 0; magnitude /= 2) a = halve(m, a);
  // Q = ±1, ±2, ±4 need no division; ±3 and ±5, the next commonest, get
  // constant divisors.
  if (magnitude == 3) {
    a = divide_by_odd(m, a, 3);
  } else if (magnitude == 5) {
    a = divide_by_odd(m, a, 5);
  } else if (magnitude != 1) {
    a = divide_by_odd(m, a, magnitude);
  }
  return divisor < 0 ? negate(m, a) : a;
}

}  // namespace primality

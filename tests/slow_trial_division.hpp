// Trial division, the slow reference for the primality test: the plain
// definition of a prime, and the values that trial division below a bound
// leaves. Shared by the tests, the fuzz target and the benchmark.
#pragma once

#include <cstdint>

// The plain definition: n ≥ 2 with no divisor from 2 up to √n.
inline bool is_prime_by_trial_division(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t i = 2; i <= n / i; ++i) {
    if (n % i == 0) return false;
  }
  return true;
}

// Whether some d with 2 ≤ d < bound divides n. The values with none are
// those that trial division below the bound leaves to the costlier test.
inline bool has_divisor_below(std::uint64_t bound, std::uint64_t n) {
  for (std::uint64_t d = 2; d < bound; ++d) {
    if (n % d == 0) return true;
  }
  return false;
}

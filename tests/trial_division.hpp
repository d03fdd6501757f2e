// The slow reference for the primality test, shared by the tests and the
// fuzz target.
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

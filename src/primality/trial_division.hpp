// Trial division by the small primes: its two bounds, the verdict for n
// below the first, and whether a small prime divides n.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/inverse.hpp"

namespace primality {

// Every n below this bound is decided by a table, and above 2^32 trial
// division by the primes below it comes first and turns away most
// composites. Its 64 odd primes make eight groups of eight divisors: more
// groups slow down the primes, which pass every group, and leave random
// values costing about the same (bench/TUNING.md).
inline constexpr std::uint64_t trial_division_bound = 317;

// Below 2^32 trial division stops at this bound: one strong test to base 2
// and a look-up among the few composites that pass it decide the rest.
// Compared with 61, it lets fewer random values through to the strong test,
// for a third group of divisors that every prime pays; which weighs more
// depends on the processor (bench/TUNING.md). Its 24 odd primes are a whole
// number of groups of divisors.
inline constexpr std::uint64_t trial_division_bound_below_2_32 = 101;

// Whether each n below the bound is prime, by trial division at compile
// time. It gives the verdict for such n, which the divisors below cannot (a
// prime n is one of them), and the divisors themselves.
inline constexpr auto small_primes = [] {
  std::array<bool, trial_division_bound> table{};
  for (std::size_t n = 2; n < trial_division_bound; ++n) {
    table[n] = true;
    for (std::size_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) table[n] = false;
    }
  }
  return table;
}();

// Whether n, below the bound, is prime.
inline bool is_small_prime(std::uint64_t n) {
  PIERWSZA_PRECONDITION(n < trial_division_bound);
  return small_primes[static_cast<std::size_t>(n)];  // below the bound, so it fits any size_t
}

// Divisibility by an odd constant p without a division (Granlund and
// Montgomery, 1994): n is a multiple of p exactly when n·p⁻¹ mod 2^64 ≤
// ⌊(2^64−1)/p⌋.
struct odd_divisor {
  std::uint64_t inverse;  // p⁻¹ mod 2^64
  std::uint64_t limit;    // ⌊(2^64−1)/p⌋
};

// Divisors are tried a group at a time, with one branch per group: which
// divisor ends the search is unpredictable, so fewer branches mean fewer
// mispredictions (bench/TUNING.md).
inline constexpr std::size_t group_size = 8;

inline constexpr std::size_t odd_prime_count =
    static_cast<std::size_t>(std::count(small_primes.begin() + 3, small_primes.end(), true));
static_assert(odd_prime_count % group_size == 0);

inline constexpr auto odd_divisors = [] {
  std::array<odd_divisor, odd_prime_count> divisors{};
  std::size_t i = 0;
  for (std::size_t p = 3; p < trial_division_bound; ++p) {
    if (small_primes[p]) divisors[i++] = {inverse_mod_2_64(p), UINT64_MAX / p};
  }
  return divisors;
}();

// The odd primes below the bound for n < 2^32, a whole number of groups.
inline constexpr std::size_t odd_divisors_below_2_32 = static_cast<std::size_t>(std::count(
    small_primes.begin() + 3, small_primes.begin() + trial_division_bound_below_2_32, true));
static_assert(odd_divisors_below_2_32 % group_size == 0);

// Whether one of the first `count` odd primes divides n, for a count of
// whole groups.
inline bool has_small_odd_divisor(std::uint64_t n, std::size_t count) {
  PIERWSZA_PRECONDITION(count <= odd_divisors.size() && count % group_size == 0);
  for (std::size_t i = 0; i < count; i += group_size) {
    bool divisible = false;
    for (std::size_t j = i; j < i + group_size; ++j) {
      divisible |= n * odd_divisors[j].inverse <= odd_divisors[j].limit;
    }
    if (divisible) return true;
  }
  return false;
}

}  // namespace primality

// The table of base-2 strong pseudoprimes below 2^32 that trial division
// leaves, checked whole: every entry is one, and none is missing. A missing
// one would be a composite answered prime; an entry too many, a prime
// answered composite.
#include "primality/base_2_pseudoprimes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "primality/base_2_test_below_2_32.hpp"
#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

using primality::base_2_pseudoprimes;
using primality::trial_division_bound_below_2_32;

TEST(base_2_pseudoprimes, every_entry_is_one) {
  std::uint64_t before = 0;
  for (const std::uint64_t n : base_2_pseudoprimes) {
    EXPECT_LT(before, n);
    before = n;
    EXPECT_FALSE(is_prime_by_trial_division(n)) << n;
    EXPECT_FALSE(has_divisor_below(trial_division_bound_below_2_32, n)) << n;
    EXPECT_TRUE(is_strong_probable_prime(n, 2)) << n;
    EXPECT_FALSE(is_prime(n)) << n;
  }
}

// The order of 2 modulo the odd prime p below 2^32: p − 1 with each prime
// factor taken out while 2 to the rest is still 1.
std::uint64_t order_of_2(std::uint64_t p) {
  const auto power_of_2 = [p](std::uint64_t e) {
    std::uint64_t x = 1;
    for (std::uint64_t b = 2; e != 0; e /= 2, b = b * b % p) {
      if (e % 2 == 1) x = x * b % p;
    }
    return x;
  };
  std::uint64_t order = p - 1;
  const auto take_out = [&](std::uint64_t q) {
    while (order % q == 0 && power_of_2(order / q) == 1) order /= q;
  };
  std::uint64_t rest = p - 1;
  for (std::uint64_t q = 2; q <= rest / q; ++q) {
    if (rest % q != 0) continue;
    take_out(q);
    while (rest % q == 0) rest /= q;
  }
  if (rest > 1) take_out(rest);  // the one prime factor above √(p − 1)
  return order;
}

// None is missing. Every composite n < 2^32 that trial division leaves has
// a prime factor p from the bound to 2^16. If n is a base-2 strong
// pseudoprime, 2^(n−1) ≡ 1 (mod n), so the order of 2 modulo p divides
// n − 1; as it divides p − 1 too, and is prime to p, n ≡ p modulo p times
// that order. Walking that progression for every such p meets every such
// pseudoprime, among about 27 million values, instead of two billion odd
// ones; each that trial division leaves and the test below 2^32 passes must
// be in the table. Where tests run slowly, the walk stops at 2^28.
TEST(base_2_pseudoprimes, none_is_missing) {
#ifdef PIERWSZA_SAMPLED_TESTS
  constexpr std::uint64_t limit = std::uint64_t{1} << 28;
#else
  constexpr std::uint64_t limit = std::uint64_t{1} << 32;
#endif
  const auto table_end =
      std::lower_bound(base_2_pseudoprimes.begin(), base_2_pseudoprimes.end(), limit);
  std::vector<std::uint32_t> found;
  for (std::uint64_t p = trial_division_bound_below_2_32; p < (1u << 16); ++p) {
    if (!is_prime_by_trial_division(p)) continue;
    const std::uint64_t step = p * order_of_2(p);
    for (std::uint64_t n = p + step; n < limit; n += step) {
      const auto n32 = static_cast<std::uint32_t>(n);
      if (n % 2 == 1 && !primality::has_small_odd_divisor(n, primality::odd_divisors_below_2_32) &&
          primality::is_base_2_strong_probable_prime_below_2_32(n32)) {
        found.push_back(n32);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<std::uint32_t> missing, extra;
  std::set_difference(found.begin(), found.end(), base_2_pseudoprimes.begin(), table_end,
                      std::back_inserter(missing));
  std::set_difference(base_2_pseudoprimes.begin(), table_end, found.begin(), found.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();
  EXPECT_TRUE(extra.empty()) << extra.size() << " not found, the first " << extra.front();
}

}  // namespace

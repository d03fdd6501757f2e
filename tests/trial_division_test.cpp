// Trial division by the small primes: its tables entry by entry, and the
// search for a divisor against plain remainders.
#include "primality/trial_division.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "preconditions.hpp"
#include "slow_trial_division.hpp"

namespace {

using primality::trial_division_bound;

TEST(trial_division, small_primes_holds_every_verdict_below_the_bound) {
  for (std::size_t n = 0; n < trial_division_bound; ++n) {
    EXPECT_EQ(primality::small_primes[n], is_prime_by_trial_division(n)) << n;
    EXPECT_EQ(primality::is_small_prime(n), is_prime_by_trial_division(n)) << n;
  }
}

// Every divisor in turn: the odd primes below the bound in increasing order,
// each with its inverse and the largest quotient of a multiple.
TEST(trial_division, odd_divisors_are_the_odd_primes_below_the_bound) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = 3; p < trial_division_bound; ++p) {
    if (is_prime_by_trial_division(p)) primes.push_back(p);
  }
  ASSERT_EQ(primality::odd_divisors.size(), primes.size());
  for (std::size_t i = 0; i < primes.size(); ++i) {
    const primality::odd_divisor& divisor = primality::odd_divisors[i];
    EXPECT_EQ(primes[i] * divisor.inverse, 1u) << primes[i];
    EXPECT_EQ(divisor.limit, UINT64_MAX / primes[i]) << primes[i];
  }
}

// Against plain remainders, with both counts that is_prime uses, on every
// n up to past the square of the bound, the values around multiples of
// each divisor near 2^64, and random ones.
TEST(trial_division, finds_a_divisor_exactly_when_one_divides) {
  const struct {
    std::size_t count;
    std::uint64_t bound;
  } searches[] = {{primality::odd_divisors_below_2_32, primality::trial_division_bound_below_2_32},
                  {primality::odd_divisors.size(), trial_division_bound}};
  std::vector<std::uint64_t> values;
  for (std::uint64_t n = 1; n < 200'000; n += 2) values.push_back(n);
  for (std::uint64_t p = 3; p < trial_division_bound; p += 2) {
    const std::uint64_t top = UINT64_MAX / p * p;  // the largest multiple; odd ones are tried
    values.insert(values.end(), {top - p, top - 1, top, top + (top < UINT64_MAX ? 1 : 0)});
  }
  std::mt19937_64 gen(4);
  for (int k = 0; k < 100'000; ++k) values.push_back(gen() | 1);
  for (const auto& search : searches) {
    for (const std::uint64_t n : values) {
      if (n % 2 == 0) continue;
      ASSERT_EQ(primality::has_small_odd_divisor(n, search.count),
                has_divisor_below(search.bound, n))
          << n << " below " << search.bound;
    }
  }
}

TEST(trial_division, preconditions) {
  expect_each_stops({
      {[] { primality::is_small_prime(trial_division_bound); }, "is_small_prime",
       "n < trial_division_bound"},
      {[] { primality::has_small_odd_divisor(1, primality::odd_divisors.size() + 8); },
       "has_small_odd_divisor", "count <= odd_divisors.size() && count % group_size == 0"},
      {[] { primality::has_small_odd_divisor(1, 4); }, "has_small_odd_divisor",
       "count <= odd_divisors.size() && count % group_size == 0"},
  });
}

}  // namespace

// The strong test to base 2 below 2^32 against the plain one, where its
// chain takes a path of its own and on values of every kind.
#include "primality/base_2_test_below_2_32.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "preconditions.hpp"
#include "primality/primality.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

// Where the test takes a path of its own: n − 1 with 26 or more factors of
// 2, so that no bit of d lies below the six the chain starts from; the
// primes that divide 2^64 ± 1, for which R ≡ ±1, so that a last doubling may
// leave −1 where ±1 is looked for; and the only n past trial division at
// which a chain that keeps its values without sign holds −1 (as 2^64 − 1),
// of which 4227738841, a prime, meets it where ±1 is looked for. Both the
// test and is_prime, against plain ones.
TEST(base_2_test_below_2_32, edges) {
  std::vector<std::uint64_t> values = {641,         65537,      274177,     6700417,
                                       641 * 65537, 4128986417, 4131100063, 4227738841};
  for (std::uint64_t d = 1; d < 32; d += 2) {
    for (int s = 26; (d << s) < (std::uint64_t{1} << 32); ++s) values.push_back((d << s) + 1);
  }
  for (const std::uint64_t n : values) {
    EXPECT_EQ(primality::is_base_2_strong_probable_prime_below_2_32(static_cast<std::uint32_t>(n)),
              is_strong_probable_prime(n, 2))
        << n;
    EXPECT_EQ(is_prime(n), is_prime_by_trial_division(n)) << n;
  }
}

// Every odd n from 3 to 2^16, odd n with each count of factors of 2 in
// n − 1, and random odd n of 32 bits.
TEST(base_2_test_below_2_32, agrees_with_the_plain_test) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t n = 3; n < (1u << 16); n += 2) values.push_back(n);
  std::mt19937 gen(6);
  for (int s = 1; s < 32; ++s) {
    for (int k = 0; k < 1000; ++k)
      values.push_back((static_cast<std::uint32_t>(gen()) << s) | 1u << s | 1);
  }
  for (int k = 0; k < 50'000; ++k) values.push_back(static_cast<std::uint32_t>(gen()) | 1);
  for (const std::uint32_t n : values) {
    if (n < 3) continue;
    ASSERT_EQ(primality::is_base_2_strong_probable_prime_below_2_32(n),
              is_strong_probable_prime(n, 2))
        << n;
  }
}

TEST(base_2_test_below_2_32, preconditions) {
  const primality::montgomery_below_2_32 m{1000003, primality::inverse_mod_2_64(1000003)};
  const primality::montgomery_below_2_32 wide{(1ll << 32) + 1,
                                              primality::inverse_mod_2_64((1ull << 32) + 1)};
  expect_each_stops({
      {[] { primality::is_base_2_strong_probable_prime_below_2_32(1'000'002); },
       "is_base_2_strong_probable_prime_below_2_32", "n % 2 == 1 && n > 1"},
      {[] { primality::is_base_2_strong_probable_prime_below_2_32(1); },
       "is_base_2_strong_probable_prime_below_2_32", "n % 2 == 1 && n > 1"},
      {[&] { primality::base_2_step_below_2_32(wide, 0, 0); }, "base_2_step_below_2_32",
       "m.n % 2 == 1 && m.n >> 32 == 0"},
      {[&] { primality::base_2_step_below_2_32(m, 500002, 0); }, "base_2_step_below_2_32",
       "-(m.n + 1) / 2 <= h && h <= (m.n - 1) / 2 && bit <= 1"},
      {[&] { primality::base_2_step_below_2_32(m, -500003, 0); }, "base_2_step_below_2_32",
       "-(m.n + 1) / 2 <= h && h <= (m.n - 1) / 2 && bit <= 1"},
      // Beyond 32 bits too, where a narrower h would wrap into the range.
      {[&] { primality::base_2_step_below_2_32(m, 1ll << 40, 0); }, "base_2_step_below_2_32",
       "-(m.n + 1) / 2 <= h && h <= (m.n - 1) / 2 && bit <= 1"},
      {[&] { primality::base_2_step_below_2_32(m, 0, 2); }, "base_2_step_below_2_32",
       "-(m.n + 1) / 2 <= h && h <= (m.n - 1) / 2 && bit <= 1"},
  });
}

}  // namespace

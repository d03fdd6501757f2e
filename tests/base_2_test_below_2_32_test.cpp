// The strong test to base 2 below 2^32 against the plain one, where its
// chain takes a path of its own and on values of every kind.
#include "primality/base_2_test_below_2_32.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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

}  // namespace

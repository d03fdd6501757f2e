// The strong Lucas test with Selfridge's parameters: which composites it
// lets through, how its chain reads the bits of h, and its chain with signed
// values against its steps with corrected ones.
#include "primality/lucas_chain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "montgomery_operands.hpp"
#include "preconditions.hpp"
#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_trial_division.hpp"

namespace {

using primality::lucas_values;
using primality::montgomery;

// The strong Lucas test alone lets through exactly the composites listed by
// Baillie and Wagstaff (Math. Comp. 35 (1980)) below 100,000, and every
// prime.
TEST(lucas_chain, lets_through_the_known_pseudoprimes_only) {
  const std::vector<std::uint64_t> pseudoprimes = {5459,  5777,  10877, 16109, 18971, 22499,
                                                   24569, 25199, 40309, 58519, 75077, 97439};
  std::vector<std::uint64_t> let_through;
  for (std::uint64_t n = (primality::trial_division_bound + 1) | 1; n < 100'000; n += 2) {
    const bool passes = is_strong_lucas_probable_prime(n);
    if (is_prime_by_trial_division(n)) {
      ASSERT_TRUE(passes) << n;
    } else if (passes) {
      let_through.push_back(n);
    }
  }
  EXPECT_EQ(let_through, pseudoprimes);
}

// For each h, the bits of differ_word from its top, against the bits of h
// read one at a time: bit k says whether bit k of h, from the top, differs
// from the one above it.
TEST(lucas_chain, differ_word_says_where_the_bits_of_h_change) {
  const std::uint64_t values[] = {
      0, 1, 0b1011, 0x5555'5555'5555'5555, (1ull << 63) - 1, 0x2B74'4407'B1CE'6E93};
  for (const std::uint64_t h : values) {
    const int count = static_cast<int>(std::bit_width(h));
    const std::uint64_t word = primality::differ_word(h, count);
    std::uint64_t above = 0;
    for (int k = 0; k < count; ++k) {
      const std::uint64_t bit = (h >> (count - 1 - k)) & 1;
      EXPECT_EQ((word >> (63 - k)) & 1, bit ^ above) << h << " bit " << k;
      above = bit;
    }
  }
}

// The chain as it runs alone, with signed values, against its steps with
// every value corrected: for several Q, bits that stay, alternate and run
// at random, and pairs that start at the edges of the range.
TEST(lucas_chain, signed_steps_match_corrected_ones) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (const std::int64_t q : {-1, 2, -3, 5}) {  // each prime to every modulus here
      const primality::lucas_parameters lucas = primality::make_lucas_parameters(m, q);
      for (const lucas_values start : {primality::start_lucas_values(lucas), lucas_values{0, n - 1},
                                       lucas_values{n - 1, n - 1}, lucas_values{1, n / 2}}) {
        for (const std::uint64_t differ :
             {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{0xAAAA'AAAA'AAAA'AAAA},
              std::uint64_t{0xD2B7'4407'B1CE'6E93}}) {
          lucas_values expected = start;
          for (int k = 0; k < 64; ++k) {
            expected = primality::lucas_step(m, lucas, expected, differ << k);
          }
          const lucas_values got = primality::lucas_steps(m, lucas, start, differ, 64);
          EXPECT_EQ(got.odd_term, expected.odd_term) << n << " Q " << q << " bits " << differ;
          EXPECT_EQ(got.even_term, expected.even_term) << n << " Q " << q << " bits " << differ;
        }
      }
    }
  }
}

TEST(lucas_chain, preconditions) {
  const montgomery m = primality::make_montgomery(edge_moduli[0]);
  const montgomery multiple_of_3 = primality::make_montgomery(UINT64_MAX);  // 3 · 5 · 17 · …
  const primality::lucas_parameters lucas = primality::make_lucas_parameters(m, -1);
  const lucas_values start = primality::start_lucas_values(lucas);
  expect_each_stops({
      {[&] { primality::make_lucas_parameters(m, 0); }, "make_lucas_parameters",
       "q != 0 && std::gcd(magnitude_of(q), m.n) == 1"},
      {[&] { primality::make_lucas_parameters(multiple_of_3, -3); }, "make_lucas_parameters",
       "q != 0 && std::gcd(magnitude_of(q), m.n) == 1"},
      {[] { primality::differ_word(1ull << 63, 64); }, "differ_word",
       "h >> 63 == 0 && count == static_cast<int>(std::bit_width(h))"},
      {[] { primality::differ_word(5, 2); }, "differ_word",
       "h >> 63 == 0 && count == static_cast<int>(std::bit_width(h))"},
      {[&] { primality::lucas_steps(m, lucas, start, 0, -1); }, "lucas_steps",
       "count >= 0 && count <= 64"},
      {[&] { primality::lucas_steps(m, lucas, start, 0, 65); }, "lucas_steps",
       "count >= 0 && count <= 64"},
      {[&] { primality::ends_lucas_test(m, lucas, start, 0); }, "ends_lucas_test", "s >= 1"},
      {[] { is_strong_lucas_probable_prime(1'000'002); }, "is_strong_lucas_probable_prime",
       "n % 2 == 1 && n > primality::trial_division_bound && n != UINT64_MAX"},
      {[] { is_strong_lucas_probable_prime(primality::trial_division_bound); },
       "is_strong_lucas_probable_prime",
       "n % 2 == 1 && n > primality::trial_division_bound && n != UINT64_MAX"},
      {[] { is_strong_lucas_probable_prime(UINT64_MAX); }, "is_strong_lucas_probable_prime",
       "n % 2 == 1 && n > primality::trial_division_bound && n != UINT64_MAX"},
  });
}

}  // namespace

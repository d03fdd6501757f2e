// How the chains read their exponents: the bits at the top of a word, and
// n ∓ 1 split into its odd part and its power of 2.
#include "primality/chain_bits.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "preconditions.hpp"

namespace {

TEST(chain_bits, top_mask_is_the_top_bit_spread) {
  EXPECT_EQ(primality::top_mask(0), 0u);
  EXPECT_EQ(primality::top_mask((1ull << 63) - 1), 0u);
  EXPECT_EQ(primality::top_mask(1ull << 63), UINT64_MAX);
  EXPECT_EQ(primality::top_mask(UINT64_MAX), UINT64_MAX);
}

TEST(chain_bits, at_top_moves_the_low_bits_up) {
  EXPECT_EQ(primality::at_top(1, 1), 1ull << 63);
  EXPECT_EQ(primality::at_top(0b101, 3), 0b101ull << 61);
  EXPECT_EQ(primality::at_top(UINT64_MAX, 64), UINT64_MAX);
}

TEST(chain_bits, split_powers_of_2) {
  struct split_case {
    std::uint64_t x;
    std::uint64_t d;
    int s;
  };
  const split_case cases[] = {
      {1, 1, 0},
      {12, 3, 2},
      {1ull << 63, 1, 63},
      {UINT64_MAX, UINT64_MAX, 0},
      {UINT64_MAX - 1, UINT64_MAX >> 1, 1},
      {18446744073709551557u - 1, 4611686018427387889u, 2},  // the largest prime below 2^64, less 1
  };
  for (const split_case& c : cases) {
    const primality::exponent e = primality::split_powers_of_2(c.x);
    EXPECT_EQ(e.d, c.d) << c.x;
    EXPECT_EQ(e.s, c.s) << c.x;
  }
}

TEST(chain_bits, preconditions) {
  expect_each_stops({
      {[] { primality::at_top(1, 0); }, "at_top", "count >= 1 && count <= 64"},
      {[] { primality::at_top(1, 65); }, "at_top", "count >= 1 && count <= 64"},
      {[] { primality::split_powers_of_2(0); }, "split_powers_of_2", "x > 0"},
  });
}

}  // namespace

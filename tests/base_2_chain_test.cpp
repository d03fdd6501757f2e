// The strong test to base 2 above 2^32, a piece at a time: the head of its
// chain, a step from every form of signed value, and its end, against
// residues computed by doubling and adding.
#include "primality/base_2_chain.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "montgomery_operands.hpp"
#include "preconditions.hpp"
#include "slow_miller_rabin.hpp"

namespace {

using primality::montgomery;
using primality::signed_value;

// 2^e mod n, by squaring and multiplying.
std::uint64_t power_of_2_mod(std::uint64_t e, std::uint64_t n) {
  std::uint64_t x = 1 % n;
  for (int bit = 63; bit >= 0; --bit) {
    x = multiply_mod(x, x, n);
    if ((e >> bit) & 1) x = add_mod(x, x, n);
  }
  return x;
}

TEST(base_2_chain, head_is_a_power_of_2_in_montgomery_form) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (std::uint64_t t = 0; t < 32; ++t) {
      EXPECT_EQ(primality::power_of_2(m, t), multiply_mod(power_of_2_mod(t, n), m.one, n))
          << "2^" << t << " mod " << n;
    }
  }
}

// The chain from its head through the bits that the head leaves, for odd d
// of every length from 1 to 64 bits: 2^d·R mod n.
TEST(base_2_chain, forms_2_to_the_d) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (int bits = 1; bits <= 64; ++bits) {
      for (const std::uint64_t pattern :
           {~std::uint64_t{0}, std::uint64_t{0xD2B7'4407'B1CE'6E93}}) {
        const std::uint64_t d = (pattern >> (64 - bits)) | 1 | (std::uint64_t{1} << (bits - 1));
        const primality::base_2_start head = primality::start_base_2_chain(m, d);
        const signed_value x = primality::base_2_steps(m, {head.x, 0}, head.word, head.bits);
        EXPECT_EQ(primality::settle(m, x), multiply_mod(power_of_2_mod(d, n), m.one, n))
            << "2^" << d << " mod " << n;
      }
    }
  }
}

TEST(base_2_chain, steps_from_signed_values) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (const signed_value x : signed_operands(n)) {
      // The square's high half is below n, which its reduction needs.
      EXPECT_LT(primality::square(m, x).high, n) << n << ": " << x.word;
      for (const std::uint64_t mask : {std::uint64_t{0}, ~std::uint64_t{0}}) {
        const signed_value y = primality::base_2_step(m, x, mask);
        // Never n, which only a product of 0 less 0 can give.
        ASSERT_TRUE(primality::in_signed_range(m, y) && !(y.negative == 0 && y.word == n))
            << n << ": " << x.word;
        // y·R ≡ x²·2^bit (mod n)
        const std::uint64_t v = residue(x, n);
        const std::uint64_t square = multiply_mod(v, v, n);
        EXPECT_EQ(multiply_mod(residue(y, n), m.one, n),
                  mask != 0 ? add_mod(square, square, n) : square)
            << n << ": " << x.word << (x.negative ? "−" : "+") << " mask " << mask;
        EXPECT_EQ(primality::settle(m, y), residue(y, n)) << n << ": " << y.word;
      }
    }
  }
}

// The end of the test on n = 2^32 + 1 = 641 · 6700417, for which 2^32 ≡ −1:
// x = 1 passes, and x = 2^(2^k), which the squares make −1 after 5 − k of
// them, passes exactly when s leaves room for them.
TEST(base_2_chain, end_looks_for_minus_1_in_the_first_s_squares) {
  constexpr std::uint64_t n = (1ull << 32) + 1;
  const montgomery m = primality::make_montgomery(n);
  const auto form = [&](std::uint64_t v) { return multiply_mod(v, m.one, n); };
  EXPECT_TRUE(primality::ends_strong_test(m, form(1), 1));
  EXPECT_FALSE(primality::ends_strong_test(m, 0, 32));  // 0 squares to 0, never −1
  for (int k = 0; k <= 5; ++k) {
    const std::uint64_t x = form(power_of_2_mod(std::uint64_t{1} << k, n));
    EXPECT_TRUE(primality::ends_strong_test(m, x, 6 - k)) << k;
    if (k < 5) {
      EXPECT_FALSE(primality::ends_strong_test(m, x, 5 - k)) << k;
    }
  }
}

TEST(base_2_chain, preconditions) {
  constexpr std::uint64_t n = edge_moduli[0];
  const montgomery m = primality::make_montgomery(n);
  const montgomery small = primality::make_montgomery(101);
  expect_each_stops({
      {[&] { primality::power_of_2(m, 32); }, "power_of_2",
       "t < 32 && (std::uint64_t{1} << t) < m.n"},
      {[&] { primality::power_of_2(small, 7); }, "power_of_2",
       "t < 32 && (std::uint64_t{1} << t) < m.n"},
      {[&] { primality::start_base_2_chain(m, 6); }, "start_base_2_chain", "d % 2 == 1"},
      {[&] {
         primality::base_2_step(m, {0, 0}, 1);
       },
       "base_2_step", "mask == 0 || mask == ~std::uint64_t{0}"},
      {[&] {
         primality::base_2_steps(m, {0, 0}, 0, -1);
       },
       "base_2_steps", "count >= 0 && count <= 64"},
      {[&] {
         primality::base_2_steps(m, {0, 0}, 0, 65);
       },
       "base_2_steps", "count >= 0 && count <= 64"},
      {[&] { primality::ends_strong_test(m, n, 1); }, "ends_strong_test", "x < m.n && s >= 1"},
      {[&] { primality::ends_strong_test(m, m.one, 0); }, "ends_strong_test", "x < m.n && s >= 1"},
  });
}

}  // namespace

// Montgomery arithmetic against residues computed by doubling and adding:
// for moduli at the edges of their range, every operand near 0, n/2 and n,
// the signed values in both of their forms and the value n itself, which a
// product of 0 can leave.
#include "primality/montgomery.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "montgomery_operands.hpp"
#include "preconditions.hpp"
#include "slow_miller_rabin.hpp"

namespace {

using primality::montgomery;
using primality::signed_value;

// a − b mod n, for a, b < n.
std::uint64_t subtract_mod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  return a >= b ? a - b : a + (n - b);
}

// The values below n near 0, n/2 and n.
std::vector<std::uint64_t> unsigned_operands(std::uint64_t n) {
  return {0, 1, 2, n / 2, n / 2 + 1, n - 2, n - 1, n / 3 + 12345};
}

TEST(montgomery, operations_on_values_below_n_match_residues) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    EXPECT_EQ(m.inverse * n, 1u) << n;
    EXPECT_EQ(m.one, (0 - n) % n) << n;
    for (const std::uint64_t a : unsigned_operands(n)) {
      EXPECT_EQ(primality::negate(m, a), subtract_mod(0, a, n)) << n << ": " << a;
      EXPECT_EQ(add_mod(primality::halve(m, a), primality::halve(m, a), n), a) << n << ": " << a;
      // sub takes a = n, which stands for 0, too, and leaves n for 0.
      EXPECT_EQ(primality::sub(m, n, a) % n, subtract_mod(0, a, n)) << n << ": " << a;
      for (const std::uint64_t b : unsigned_operands(n)) {
        EXPECT_EQ(primality::add(m, a, b), add_mod(a, b, n)) << n << ": " << a << " + " << b;
        EXPECT_EQ(primality::sub(m, a, b), subtract_mod(a, b, n)) << n << ": " << a << " − " << b;
        // r·R ≡ a·b − c·R (mod n)
        for (const std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, m.one, n - 1}) {
          const std::uint64_t r = primality::mul_sub(m, a, b, c);
          ASSERT_LT(r, n);
          EXPECT_EQ(multiply_mod(r, m.one, n),
                    subtract_mod(multiply_mod(a, b, n), multiply_mod(c, m.one, n), n))
              << n << ": " << a << " · " << b << " − " << c;
        }
      }
      // add takes b = n too.
      EXPECT_EQ(primality::add(m, a, n), a) << n << ": " << a;
    }
  }
}

TEST(montgomery, signed_products_match_residues_and_stay_in_range) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    // R·x·R⁻¹ = x: results are compared after multiplying back by R mod n.
    for (const signed_value a : signed_operands(n)) {
      for (const signed_value b : signed_operands(n)) {
        for (const std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, m.one, n - 1}) {
          const signed_value r = primality::mul_sub_signed(m, a, b, c);
          ASSERT_TRUE(primality::in_signed_range(m, r))
              << n << ": " << a.word << " " << b.word << " " << c;
          EXPECT_EQ(primality::settle(m, r), residue(r, n)) << n << ": " << r.word;
          // r·R ≡ a·b − c·R (mod n)
          const std::uint64_t left = multiply_mod(residue(r, n), m.one, n);
          const std::uint64_t ab = multiply_mod(residue(a, n), residue(b, n), n);
          ASSERT_EQ(left, subtract_mod(ab, multiply_mod(c, m.one, n), n))
              << n << ": " << a.word << (a.negative ? "−" : "+") << " " << b.word
              << (b.negative ? "−" : "+") << " " << c;
        }
      }
    }
  }
}

TEST(montgomery, preconditions) {
  constexpr std::uint64_t n = edge_moduli[0];
  const montgomery m = primality::make_montgomery(n);
  const signed_value above{n + 1, 0}, below{0 - n, ~std::uint64_t{0}};  // n + 1 and −n
  expect_each_stops({
      {[] { primality::make_montgomery(n + 1); }, "make_montgomery", "n % 2 == 1 && n > 1"},
      {[] { primality::make_montgomery(1); }, "make_montgomery", "n % 2 == 1 && n > 1"},
      {[&] { primality::sub(m, n + 1, 0); }, "sub", "a <= m.n && b < m.n"},
      {[&] { primality::sub(m, 0, n); }, "sub", "a <= m.n && b < m.n"},
      {[&] { primality::add(m, n, 0); }, "add", "a < m.n && b <= m.n"},
      {[&] { primality::add(m, 0, n + 1); }, "add", "a < m.n && b <= m.n"},
      {[&] { primality::negate(m, n); }, "negate", "a < m.n"},
      {[&] { primality::halve(m, n); }, "halve", "a < m.n"},
      {[&] { primality::reduce(m, n, 0); }, "reduce", "high < m.n"},
      {[&] { primality::reduce_signed(m, n + 1, 0); }, "reduce_signed", "high <= m.n"},
      {[&] { primality::settle(m, above); }, "settle", "in_signed_range(m, x)"},
      {[&] { primality::settle(m, below); }, "settle", "in_signed_range(m, x)"},
      {[&] { primality::square(m, above); }, "square", "in_signed_range(m, x)"},
      {[&] {
         primality::mul_sub_signed(m, below, {0, 0}, 0);
       },
       "mul_sub_signed", "in_signed_range(m, a) && in_signed_range(m, b) && c < m.n"},
      {[&] {
         primality::mul_sub_signed(m, {0, 0}, {0, 0}, n);
       },
       "mul_sub_signed", "in_signed_range(m, a) && in_signed_range(m, b) && c < m.n"},
      {[&] { primality::mul_sub(m, 0, n, 0); }, "mul_sub", "a < m.n && b < m.n && c < m.n"},
      {[&] { primality::mul_sub(m, 0, 0, n); }, "mul_sub", "a < m.n && b < m.n && c < m.n"},
  });
}

}  // namespace

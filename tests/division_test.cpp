// Division modulo n by a small integer: every kind of divisor the Lucas
// test's Q can be (±1, powers of 2, the constant divisors 3 and 5, other odd
// ones and their products with powers of 2), checked by multiplying back.
#include "primality/division.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "montgomery_operands.hpp"
#include "preconditions.hpp"
#include "slow_miller_rabin.hpp"

namespace {

using primality::montgomery;

TEST(division, quotient_times_divisor_gives_the_dividend) {
  for (const std::uint64_t n : edge_moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (const std::int64_t divisor :
         {1, -1, 2, -2, 4, -4, 3, -3, 5, -5, 6, -10, 7, -11, 13, 63, -67, 72, 1001}) {
      const std::uint64_t magnitude = primality::magnitude_of(divisor);
      if (std::gcd(magnitude, n) != 1) continue;  // no quotient exists
      // The dividends are residues at both ends of the range and on each side of n / 2: for n = 7
      // these are 0, 1, 2, 3, 4, 5 and 6.
      for (const std::uint64_t a : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, n / 2,
                                    n / 2 + 1, n - 2, n - 1, m.one}) {
        const std::uint64_t quotient = primality::divide(m, a, divisor);
        // Checked apart from the product below, which is taken modulo n and so would accept
        // quotient + n just as well.
        ASSERT_LT(quotient, n);
        const std::uint64_t back = multiply_mod(quotient, magnitude % n, n);
        // Only the magnitude was multiplied back, so a negative divisor needs the product negated
        // modulo n. With n = 7, a = 1 and divisor = -3 the quotient is 2, back is 6, and 7 - 6
        // gives 1 again. Zero stays 0, since n - 0 would be n, which is no residue.
        EXPECT_EQ(divisor < 0 ? (back == 0 ? 0 : n - back) : back, a)
            << a << " / " << divisor << " mod " << n;
      }
    }
  }
}

TEST(division, preconditions) {
  const montgomery m = primality::make_montgomery(edge_moduli[0]);
  // An odd modulus that shares the factor 3 with the divisors 3 and -6, so that only the gcd
  // condition fails in those cases.
  const montgomery multiple_of_3 = primality::make_montgomery(UINT64_MAX);  // 3 · 5 · 17 · …
  expect_each_stops({
      {[&] { primality::divide_by_odd(m, 1, 4); }, "divide_by_odd",
       "a < m.n && divisor % 2 == 1 && std::gcd(divisor, m.n) == 1"},
      {[&] { primality::divide_by_odd(multiple_of_3, 1, 3); }, "divide_by_odd",
       "a < m.n && divisor % 2 == 1 && std::gcd(divisor, m.n) == 1"},
      {[&] { primality::divide_by_odd(m, m.n, 3); }, "divide_by_odd",
       "a < m.n && divisor % 2 == 1 && std::gcd(divisor, m.n) == 1"},
      {[&] { primality::divide(m, 1, 0); }, "divide",
       "a < m.n && divisor != 0 && std::gcd(magnitude, m.n) == 1"},
      {[&] { primality::divide(multiple_of_3, 1, -6); }, "divide",
       "a < m.n && divisor != 0 && std::gcd(magnitude, m.n) == 1"},
      {[&] { primality::divide(m, m.n, 1); }, "divide",
       "a < m.n && divisor != 0 && std::gcd(magnitude, m.n) == 1"},
  });
}

}  // namespace

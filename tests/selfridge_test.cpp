// Selfridge's parameter D: the Jacobi symbol against its definition by
// prime factors, its table of small moduli entry by entry, and the search
// against a plain one.
#include "primality/selfridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "preconditions.hpp"
#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

// x·y mod p, by one product where it fits in 64 bits.
std::uint64_t times_mod(std::uint64_t x, std::uint64_t y, std::uint64_t p) {
  return p >> 32 == 0 ? x * y % p : multiply_mod(x, y, p);
}

// x^e mod p by squaring and multiplying.
std::uint64_t power_mod(std::uint64_t x, std::uint64_t e, std::uint64_t p) {
  std::uint64_t result = 1 % p;
  for (x %= p; e != 0; e /= 2, x = times_mod(x, x, p)) {
    if (e % 2 == 1) result = times_mod(result, x, p);
  }
  return result;
}

// (a/p) for an odd prime p, by Euler's criterion: a^((p−1)/2) is 0, 1 or −1.
int legendre(std::uint64_t a, std::uint64_t p) {
  const std::uint64_t x = power_mod(a, (p - 1) / 2, p);
  return x == 0 ? 0 : x == 1 ? 1 : -1;
}

// (a/m) for odd m, by definition: the product of (a/p) over the prime
// factors p of m, with their multiplicity.
int jacobi_by_factors(std::uint64_t a, std::uint64_t m) {
  int symbol = 1;
  for (std::uint64_t p = 3; p <= m / p; p += 2) {
    for (; m % p == 0; m /= p) symbol *= legendre(a, p);
  }
  return m > 1 ? symbol * legendre(a, m) : symbol;
}

// D mod n, for n above |D|, as the argument of a symbol.
std::uint64_t residue_of(std::int64_t d, std::uint64_t n) {
  return d < 0 ? n - static_cast<std::uint64_t>(-d) : static_cast<std::uint64_t>(d);
}

// Selfridge's search as it is defined: the first D of 5, −7, 9, −11, … with
// (D/n) = −1, or 0 when a symbol is 0 or n is a square, the symbol given.
template <typename Symbol>
std::int64_t plain_selfridge_d(std::uint64_t n, Symbol symbol) {
  const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  for (std::uint64_t r = root - 1; r <= root + 1; ++r) {
    if (r * r == n) return 0;
  }
  for (std::int64_t d = 5;; d = d > 0 ? -(d + 2) : -d + 2) {
    const int s = symbol(residue_of(d, n));
    if (s == 0) return 0;
    if (s < 0) return d;
  }
}

TEST(selfridge, jacobi_symbol_agrees_with_its_definition) {
  for (std::uint64_t m = 1; m < 500; m += 2) {
    for (std::uint64_t a = 0; a < 2 * m; ++a) {
      ASSERT_EQ(primality::jacobi(a, m), jacobi_by_factors(a, m)) << a << " / " << m;
    }
    for (const std::uint64_t a : {std::uint64_t{UINT64_MAX}, std::uint64_t{UINT64_MAX - 1},
                                  std::uint64_t{1} << 63, std::uint64_t{18446744073709551557u}}) {
      ASSERT_EQ(primality::jacobi(a, m), jacobi_by_factors(a, m)) << a << " / " << m;
    }
  }
}

// Every entry of the table of symbols for the moduli below 64: each residue
// of each odd modulus from 5 in the right mask, and nothing else anywhere.
TEST(selfridge, table_of_symbols_holds_every_residue) {
  for (std::size_t m = 0; m < primality::residues_by_symbol.size(); ++m) {
    const primality::residues& entry = primality::residues_by_symbol[m];
    for (std::uint64_t r = 0; r < 64; ++r) {
      const int symbol = m >= 5 && m % 2 == 1 && r < m ? jacobi_by_factors(r, m) : 1;
      EXPECT_EQ((entry.minus_one >> r) & 1, symbol < 0 ? 1u : 0u) << r << " / " << m;
      EXPECT_EQ((entry.zero >> r) & 1, symbol == 0 ? 1u : 0u) << r << " / " << m;
    }
  }
}

TEST(selfridge, is_square) {
  for (const std::uint64_t k : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
                                std::uint64_t{65535}, std::uint64_t{65536}, std::uint64_t{94906265},
                                std::uint64_t{3037000499}, std::uint64_t{4294967295}}) {
    EXPECT_TRUE(primality::is_square(k * k)) << k;
    if (k > 1) {
      EXPECT_FALSE(primality::is_square(k * k - 1)) << k;
    }
    if (k > 0 && k < 4294967295) {
      EXPECT_FALSE(primality::is_square(k * k + 1)) << k;
    }
  }
  EXPECT_FALSE(primality::is_square(UINT64_MAX));
}

// Every odd n from past the trial bound to 2^18, squares and multiples of
// the |D| among them, against the plain search with symbols by definition.
TEST(selfridge, search_agrees_with_a_plain_one) {
  for (std::uint64_t n = primality::trial_division_bound | 1; n < (1u << 18); n += 2) {
    const auto symbol = [n](std::uint64_t a) { return jacobi_by_factors(a, n); };
    ASSERT_EQ(primality::selfridge_d(n), plain_selfridge_d(n, symbol)) << n;
  }
}

// Selfridge's search looks up (n/|D|) in a table while |D| < 64 and works
// it out at run time from 65 on, which n must be a quadratic residue of
// every odd prime below 65 to reach: then (n/m) = 1 for every odd m from 5
// to 63. Such n are built with the Chinese remainder theorem: n ≡ 1 modulo
// the product of the odd primes up to 43, above 2^32 and odd (even k), then
// kept when Euler's criterion finds a residue of 47, 53, 59 and 61, no
// prime below the trial bound divides it and it is no square (a square ends
// the search at 13). 57 values below 2^64, 14 of them prime, whose D the
// plain search finds by Euler's criterion; their D are −67, −71, 73, −79
// and −83.
TEST(selfridge, search_past_the_table_and_is_prime_there) {
  constexpr std::uint64_t product_of_odd_primes_to_43 = 6'541'380'665'835'015;
  int values = 0;
  int primes = 0;
  for (std::uint64_t k = 2; k <= UINT64_MAX / product_of_odd_primes_to_43; k += 2) {
    const std::uint64_t n = 1 + k * product_of_odd_primes_to_43;
    bool residue = true;
    for (const std::uint64_t p : {47u, 53u, 59u, 61u}) residue &= legendre(n, p) == 1;
    if (!residue || has_divisor_below(primality::trial_division_bound, n)) continue;
    const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    bool square = false;
    for (std::uint64_t r = root - 1; r <= root + 1; ++r) square |= r * r == n;
    if (square) continue;
    ++values;
    const bool prime = is_prime_by_seven_bases(n);
    primes += prime;
    EXPECT_EQ(is_prime(n), prime) << n;
    const std::int64_t d = primality::selfridge_d(n);
    EXPECT_TRUE(d == -67 || d == -71 || d == 73 || d == -79 || d == -83) << n << ": " << d;
    if (prime) {
      const auto symbol = [n](std::uint64_t a) { return legendre(a, n); };
      EXPECT_EQ(d, plain_selfridge_d(n, symbol)) << n;
    }
  }
  EXPECT_EQ(values, 57);
  EXPECT_EQ(primes, 14);
}

TEST(selfridge, preconditions) {
  expect_each_stops({
      {[] { primality::jacobi(3, 8); }, "jacobi", "m % 2 == 1"},
      {[] { primality::jacobi_of(1000003, 3); }, "jacobi_of", "m % 2 == 1 && m >= 5"},
      {[] { primality::jacobi_of(1000003, 6); }, "jacobi_of", "m % 2 == 1 && m >= 5"},
      {[] { primality::selfridge_verdict(1000002, 5); }, "selfridge_verdict",
       "n % 2 == 1 && magnitude < n"},
      {[] { primality::selfridge_verdict(11, 11); }, "selfridge_verdict",
       "n % 2 == 1 && magnitude < n"},
  });
}

}  // namespace

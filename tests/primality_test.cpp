// The verdict of is_prime against known values and a plain reference.
#include "primality/primality.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

struct verdict_case {
  std::uint64_t n;
  bool is;
};

TEST(is_prime, known_verdicts) {
  const verdict_case cases[] = {
      {0, false},
      {1, false},
      {2, true},
      {3, true},
      {4, false},
      {9, false},
      {25, false},
      {97, true},
      {97, true},       // the largest trial divisor below 2^32, which divides itself
      {101, true},      // the first prime above them
      {313, true},      // the largest trial divisor above 2^32, from the table
      {317, true},      // the first prime past the table
      {10201, false},   // 101²: the first square that trial division below 2^32 misses
      {10403, false},   // 101 · 103
      {100489, false},  // 317²
      {997, true},
      {1026169, false},  // 1013²
      {1020099, false},  // 3 · 337 · 1009
      {1020101, true},
      {4294968649u, false},  // 317 · 13548797: above 2^32, past its trial divisors
      {1ull << 63, false},
      {UINT64_MAX, false},  // 3 · 5 · 17 · 257 · 641 · 65537 · 6700417
      {4294967291u, true},  // the largest primes below 2^32
      {4294967279u, true},
      {4294967295u, false},           // 2^32 − 1
      {4294967297u, false},           // 2^32 + 1 = 641 · 6700417
      {4293001441u, false},           // 65521², below 2^32
      {4295098369u, false},           // 65537², above 2^32
      {18446744073709551557u, true},  // the three largest primes below 2^64
      {18446744073709551533u, true},
      {18446744073709551521u, true},
      {18446744073709551614u, false},
      {18446744073709551613u, false},  // 13 · 3889 · 364870227143809
      {18446744073709551611u, false},  // 11 · 59 · 98818999 · 287630261
      {18446744073709551609u, false},  // 3² · 818923289 · 2502845209
      {18446744073709551559u, false},  // 41 · 163 · 269 · 8807 · 1165112831
      {18446744030759878681u, false},  // 4294967291²
      {18446743979220271189u, false},  // 4294967279 · 4294967291
      {18446743721522234449u, false},  // 4294967279 · 4294967231
      {18446743927680663841u, false},  // 4294967279²
      {18446743515363807361u, false},  // 4294967231²
  };
  for (const auto& c : cases) EXPECT_EQ(is_prime(c.n), c.is) << c.n;
}

// Composites that pass the strong test for several small prime bases, and
// Carmichael numbers, which pass Fermat's test for every base prime to them.
TEST(is_prime, pseudoprimes_are_composite) {
  const std::uint64_t composites[] = {
      2047,  // 23 · 89: strong pseudoprime to base 2
      3277,
      4033,
      4681,
      8321,
      1373653,                // bases 2, 3
      25326001,               // bases 2, 3, 5
      3215031751,             // 151 · 751 · 28351: bases 2, 3, 5, 7
      2152302898747,          // bases 2 … 11
      3474749660383,          // bases 2 … 13
      341550071728321,        // bases 2 … 17
      3825123056546413051,    // 149491 · 747451 · 34233211: bases 2 … 37
      4187360341,             // 45757 · 91513: base 2, the p(2p − 1) closest below 2^32
      4409872741,             // 46957 · 93913: base 2, closest above 2^32
      4218900001,             // 37501 · 112501: base 2, p(3p − 2) below 2^32
      4298473121,             // 37853 · 113557: base 2, p(3p − 2) above 2^32
      4232966251,             // 32531 · 130121: base 2, p(4p − 3) below 2^32
      4297753027,             // 32779 · 131113: base 2, p(4p − 3) above 2^32
      18446743208455367653u,  // 3037000429 · 6074000857: base 2, near 2^64
      18446725861112997001u,  // 3036999001 · 6073998001: base 2, near 2^64
      18446742409737710881u,  // 2479700413 · 7439101237: base 2, near 2^64
      18446735047836883147u,  // 2147483123 · 8589932489: base 2, near 2^64
      561,
      1105,
      1729,
      2465,
      2821,
      6601,
      8911,
      41041,
      825265,
      321197185,
      9746347772161,  // Carmichael
  };
  for (const std::uint64_t n : composites) EXPECT_FALSE(is_prime(n)) << n;
}

// Every n below 2^22, against a sieve: past 1010², where trial division
// alone stops deciding, and through the 104 base-2 strong pseudoprimes below
// 2^22, 77 of them left to the look-up.
TEST(is_prime, agrees_with_a_sieve_below_2_22) {
  constexpr std::size_t limit = std::size_t{1} << 22;  // positions in the sieve
  std::vector<bool> composite(limit);
  for (std::size_t p = 2; p * p < limit; ++p) {
    if (composite[p]) continue;
    for (std::size_t k = p * p; k < limit; k += p) composite[k] = true;
  }
  for (std::size_t n = 0; n < limit; ++n) {
    ASSERT_EQ(is_prime(n), n >= 2 && !composite[n]) << n;
  }
}

TEST(is_prime, agrees_with_trial_division_on_random_values_below_2_40) {
  std::mt19937_64 gen(1);
  for (int k = 0; k < 2000; ++k) {
    const std::uint64_t n = gen() >> 24;
    ASSERT_EQ(is_prime(n), is_prime_by_trial_division(n)) << n;
  }
}

// Odd values with no prime factor below the trial-division bound: every one
// reaches both strong tests, and about one in four is prime, with every kind
// of Selfridge parameter among them.
TEST(is_prime, agrees_with_seven_bases_on_random_64_bit_values) {
  std::mt19937_64 gen(2);
  int tested = 0;
  while (tested < 4000) {
    const std::uint64_t n = gen() | 1;
    if (has_divisor_below(primality::trial_division_bound, n)) continue;
    ++tested;
    ASSERT_EQ(is_prime(n), is_prime_by_seven_bases(n)) << n;
  }
}

// The largest `count` primes below `limit`, found by the reference.
std::vector<std::uint64_t> primes_below(std::uint64_t limit, std::size_t count) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t n = limit - 1; primes.size() < count; --n) {
    if (is_prime_by_trial_division(n)) primes.push_back(n);
  }
  return primes;
}

// Primes of every size up to 32 bits, their products and their squares: the
// composites that trial division by small primes cannot catch.
TEST(is_prime, products_of_two_primes_are_composite) {
  std::vector<std::uint64_t> primes;
  for (int bits = 8; bits <= 32; bits += 4) {
    for (const std::uint64_t p : primes_below(std::uint64_t{1} << bits, 3)) primes.push_back(p);
  }
  for (const std::uint64_t p : primes) {
    ASSERT_TRUE(is_prime(p)) << p;
    for (const std::uint64_t q : primes) EXPECT_FALSE(is_prime(p * q)) << p << " * " << q;
  }
}

}  // namespace

// The verdict of is_prime against known values and a plain reference.
#include "primality/primality.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "primality/base_2_pseudoprimes.hpp"
#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

using primality::base_2_pseudoprimes;
using primality::trial_division_bound;
using primality::trial_division_bound_below_2_32;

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

// The strong Lucas test alone lets through exactly the composites listed by
// Baillie and Wagstaff (Math. Comp. 35 (1980)) below 100,000, and every
// prime.
TEST(is_prime, strong_lucas_test_lets_through_the_known_pseudoprimes_only) {
  const std::vector<std::uint64_t> pseudoprimes = {5459,  5777,  10877, 16109, 18971, 22499,
                                                   24569, 25199, 40309, 58519, 75077, 97439};
  std::vector<std::uint64_t> let_through;
  for (std::uint64_t n = (trial_division_bound + 1) | 1; n < 100'000; n += 2) {
    const bool passes = is_strong_lucas_probable_prime(n);
    if (is_prime_by_trial_division(n)) {
      ASSERT_TRUE(passes) << n;
    } else if (passes) {
      let_through.push_back(n);
    }
  }
  EXPECT_EQ(let_through, pseudoprimes);
}

// A composite and one of its prime factors.
struct composite_case {
  std::uint64_t n;
  std::uint64_t factor;
};

// That a row means what it says: n is composite, and trial division leaves
// it to the strong tests.
void expect_left_to_the_strong_tests(const composite_case& c) {
  EXPECT_TRUE(c.factor > 1 && c.factor < c.n && c.n % c.factor == 0) << c.n;
  EXPECT_FALSE(has_divisor_below(trial_division_bound, c.n)) << c.n;
}

// Above 2^32, base-2 strong pseudoprimes that only the Lucas half of
// Baillie–PSW turns away: is_prime needs that half. Among them the first
// above 2^32 (2^32 + 1, with d = 1 and s = 32), composite Mersenne numbers
// (n + 1 a power of 2, so the Lucas chain has no bit to take in), and
// p·(k(p − 1) + 1) of every size, with s from 1 to 8.
TEST(is_prime, base_2_strong_pseudoprimes_above_2_32_fail_the_lucas_half) {
  const composite_case cases[] = {
      {4294967297u, 641},                    // 2^32 + 1
      {4297078001u, 4001},                   // s = 4
      {4297753027u, 32779},                  // 32779 · 131113
      {4298473121u, 37853},                  // s = 5
      {2199023255551u, 13367},               // 2^41 − 1
      {3001276135681u, 1000213},             // 1000213 · 3000637, s = 8
      {2700006600004033u, 30000037},         // 30000037 · 90000109
      {576460752303423487u, 179951},         // 2^59 − 1
      {3825123056546413051u, 149491},        // 149491 · 747451 · 34233211
      {13835086771448405633u, 2147485877},   // 2147485877 · 6442457629, s = 7
      {18446735047836883147u, 2147483123},   // 2147483123 · 8589932489
      {18446743208455367653u, 3037000429u},  // 3037000429 · 6074000857
  };
  for (const composite_case& c : cases) {
    expect_left_to_the_strong_tests(c);
    EXPECT_TRUE(is_strong_probable_prime(c.n, 2)) << c.n;
    EXPECT_FALSE(is_strong_lucas_probable_prime(c.n)) << c.n;
    EXPECT_FALSE(is_prime(c.n)) << c.n;
  }
}

// Above 2^32, strong Lucas pseudoprimes (Selfridge's parameters) that only
// the base-2 half turns away: is_prime needs that half too. The first four
// above 2^32 came from trying every odd n; the rest from trying
// p·(k(p + 1) + 1), k ≤ 8, for primes p from 2^16, 10^6, 3·10^7, 5·10^8,
// 2^31, 3037000000 and 4294945000 upwards (the twin primes p, p + 2 give
// many), with s of n + 1 from 1 to 8.
TEST(is_prime, strong_lucas_pseudoprimes_above_2_32_fail_the_base_2_half) {
  const composite_case cases[] = {
      {4297124621u, 58631},                  // 58631 · 73291
      {4300148999u, 10501},                  // 10501 · 409499
      {4302001199u, 349},                    // 349 · 12326651
      {4305873599u, 46399},                  // 46399 · 92801, s = 6
      {25772621899u, 65539},                 // 65539 · 393241
      {2002559818559u, 1000639},             // 1000639 · 2001281, s = 6
      {1800038370204479u, 30000319},         // 30000319 · 60000641, s = 6
      {250000070000004899u, 500000069},      // 500000069 · 500000071
      {1750003427001677759u, 500000489},     // 500000489 · 3500003431, s = 6
      {9223372429844287577u, 2147483693},    // 2147483693 · 4294967389
      {13835061684529766839u, 2147483929},   // 2147483929 · 6442451791
      {9223646462406662399u, 3037045679u},   // 3037045679 · 3037045681, s = 8
      {18446664823058124899u, 4294958069u},  // 4294958069 · 4294958071
  };
  for (const composite_case& c : cases) {
    expect_left_to_the_strong_tests(c);
    EXPECT_TRUE(is_strong_lucas_probable_prime(c.n)) << c.n;
    EXPECT_FALSE(is_strong_probable_prime(c.n, 2)) << c.n;
    EXPECT_FALSE(is_prime(c.n)) << c.n;
  }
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

// Below 2^32 the strong test to base 2 lets through exactly the composites
// of the table: each of them is one, with no prime factor that trial
// division would have found.
TEST(is_prime, base_2_pseudoprime_table_holds_pseudoprimes_only) {
  std::uint64_t before = 0;
  for (const std::uint64_t n : base_2_pseudoprimes) {
    EXPECT_LT(before, n);
    before = n;
    EXPECT_FALSE(is_prime_by_trial_division(n)) << n;
    EXPECT_FALSE(has_divisor_below(trial_division_bound_below_2_32, n)) << n;
    EXPECT_TRUE(is_strong_probable_prime(n, 2)) << n;
    EXPECT_FALSE(is_prime(n)) << n;
  }
}

// Where the test below 2^32 takes a path of its own: n − 1 with 26 or more
// factors of 2, so that no bit of d lies below the six the chain starts
// from; the primes that divide 2^64 ± 1, for which R ≡ ±1, so that a
// last doubling may leave −1 where ±1 is looked for; and the only n past
// trial division at which a chain that keeps its values without sign holds
// −1 (as 2^64 − 1), of which 4227738841, a prime, meets it where ±1 is
// looked for.
TEST(is_prime, edges_of_the_test_below_2_32) {
  std::vector<std::uint64_t> values = {641,         65537,      274177,     6700417,
                                       641 * 65537, 4128986417, 4131100063, 4227738841};
  for (std::uint64_t d = 1; d < 32; d += 2) {
    for (int s = 26; (d << s) < (std::uint64_t{1} << 32); ++s) values.push_back((d << s) + 1);
  }
  for (const std::uint64_t n : values) EXPECT_EQ(is_prime(n), is_prime_by_trial_division(n)) << n;
}

// Above 2^32, n = d·2^s ± 1 with an odd part d of 1 to 9 bits. For + 1 the
// base-2 chain, which takes in the bits of n − 1, has few bits or none past
// its head, so the chains share few steps or none and their counts run out
// unevenly; for − 1 the Lucas chain, which takes in the bits of n + 1, does.
// Every such n that trial division leaves to the strong tests, against seven
// bases.
TEST(is_prime, short_odd_parts_above_2_32) {
  struct side {
    std::uint64_t (*value)(std::uint64_t d, int s);
    const char* sign;
    int values;  // that trial division leaves
    int primes;
  };
  const side sides[] = {
      {[](std::uint64_t d, int s) { return (d << s) + 1; }, " + 1", 1572, 488},
      {[](std::uint64_t d, int s) { return (d << s) - 1; }, " − 1", 1581, 522},
  };
  for (const side& side : sides) {
    int values = 0;
    int primes = 0;
    for (std::uint64_t d = 1; d < 512; d += 2) {
      for (int s = 1; s < 64 && (d << s) >> s == d; ++s) {
        const std::uint64_t n = side.value(d, s);
        if (n >> 32 == 0 || has_divisor_below(trial_division_bound, n)) continue;
        ++values;
        const bool prime = is_prime_by_seven_bases(n);
        primes += prime;
        EXPECT_EQ(is_prime(n), prime) << d << " · 2^" << s << side.sign;
      }
    }
    EXPECT_EQ(values, side.values) << side.sign;
    EXPECT_EQ(primes, side.primes) << side.sign;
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
    if (has_divisor_below(trial_division_bound, n)) continue;
    ++tested;
    ASSERT_EQ(is_prime(n), is_prime_by_seven_bases(n)) << n;
  }
}

// x^e mod p, for p small enough that no product overflows.
std::uint64_t power_mod(std::uint64_t x, std::uint64_t e, std::uint64_t p) {
  std::uint64_t result = 1;
  for (x %= p; e != 0; e /= 2, x = x * x % p) {
    if (e % 2 == 1) result = result * x % p;
  }
  return result;
}

// Selfridge's search for D looks up (n/|D|) in a table while |D| < 64 and
// works it out at run time from 65 on, which n must be a quadratic residue
// of every odd prime below 65 to reach: then (n/m) = 1 for every odd m from
// 5 to 63. Such n are built with the Chinese remainder theorem: n ≡ 1 modulo
// the product of the odd primes up to 43, above 2^32 and odd (even k), then
// kept when Euler's criterion finds a residue of 47, 53, 59 and 61, no prime
// below the trial bound divides it and it is no square (a square ends the
// search at 13). 57 values below 2^64, 14 of them prime; their D are −67,
// −71, 73, −79 and −83.
TEST(is_prime, agrees_with_seven_bases_where_the_symbol_is_worked_out_at_run_time) {
  constexpr std::uint64_t product_of_odd_primes_to_43 = 6'541'380'665'835'015;
  int values = 0;
  int primes = 0;
  for (std::uint64_t k = 2; k <= UINT64_MAX / product_of_odd_primes_to_43; k += 2) {
    const std::uint64_t n = 1 + k * product_of_odd_primes_to_43;
    bool residue = true;
    for (const std::uint64_t p : {47u, 53u, 59u, 61u}) residue &= power_mod(n, (p - 1) / 2, p) == 1;
    if (!residue || has_divisor_below(trial_division_bound, n)) continue;
    const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    bool square = false;
    for (std::uint64_t r = root - 1; r <= root + 1; ++r) square |= r * r == n;
    if (square) continue;
    ++values;
    const bool prime = is_prime_by_seven_bases(n);
    primes += prime;
    EXPECT_EQ(is_prime(n), prime) << n;
  }
  EXPECT_EQ(values, 57);
  EXPECT_EQ(primes, 14);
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

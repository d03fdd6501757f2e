// Baillie–PSW above 2^32: the composites that only one of its halves turns
// away, values whose chains share few steps or none, and its schedule,
// which only interleaves the two chains.
#include "primality/baillie_psw.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "preconditions.hpp"
#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

// A composite and one of its prime factors.
struct composite_case {
  std::uint64_t n;
  std::uint64_t factor;
};

// That a row means what it says: n is composite, and trial division leaves
// it to the strong tests.
void expect_left_to_the_strong_tests(const composite_case& c) {
  EXPECT_TRUE(c.factor > 1 && c.factor < c.n && c.n % c.factor == 0) << c.n;
  EXPECT_FALSE(has_divisor_below(primality::trial_division_bound, c.n)) << c.n;
}

// Above 2^32, base-2 strong pseudoprimes that only the Lucas half of
// Baillie–PSW turns away: is_prime needs that half. Among them the first
// above 2^32 (2^32 + 1, with d = 1 and s = 32), composite Mersenne numbers
// (n + 1 a power of 2, so the Lucas chain has no bit to take in), and
// p·(k(p − 1) + 1) of every size, with s from 1 to 8.
TEST(baillie_psw, base_2_strong_pseudoprimes_above_2_32_fail_the_lucas_half) {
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
    EXPECT_FALSE(primality::is_baillie_psw_probable_prime(c.n)) << c.n;
    EXPECT_FALSE(is_prime(c.n)) << c.n;
  }
}

// Above 2^32, strong Lucas pseudoprimes (Selfridge's parameters) that only
// the base-2 half turns away: is_prime needs that half too. The first four
// above 2^32 came from trying every odd n; the rest from trying
// p·(k(p + 1) + 1), k ≤ 8, for primes p from 2^16, 10^6, 3·10^7, 5·10^8,
// 2^31, 3037000000 and 4294945000 upwards (the twin primes p, p + 2 give
// many), with s of n + 1 from 1 to 8.
TEST(baillie_psw, strong_lucas_pseudoprimes_above_2_32_fail_the_base_2_half) {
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
    EXPECT_FALSE(primality::is_baillie_psw_probable_prime(c.n)) << c.n;
    EXPECT_FALSE(is_prime(c.n)) << c.n;
  }
}

// Above 2^32, n = d·2^s ± 1 with an odd part d of 1 to 9 bits. For + 1 the
// base-2 chain, which takes in the bits of n − 1, has few bits or none past
// its head, so the chains share few steps or none and their counts run out
// unevenly; for − 1 the Lucas chain, which takes in the bits of n + 1, does.
// Every such n that trial division leaves to the strong tests, against seven
// bases.
TEST(baillie_psw, short_odd_parts_above_2_32) {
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
        if (n >> 32 == 0 || has_divisor_below(primality::trial_division_bound, n)) continue;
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

// The schedule only interleaves the chains: groups of joint steps leave
// both chains where each alone would be after the same bits, for any count
// of groups and any bits.
TEST(baillie_psw, joint_steps_take_in_each_bit_once_in_order) {
  constexpr std::uint64_t n = 18446744073709551557u;  // the largest prime below 2^64
  const primality::montgomery m = primality::make_montgomery(n);
  const primality::lucas_parameters lucas = primality::prepare_lucas_test(m)->lucas;
  for (const std::uint64_t bits : {std::uint64_t{0xD2B7'4407'B1CE'6E93}, ~std::uint64_t{0},
                                   std::uint64_t{0x8000'0000'0000'0001}}) {
    for (int groups = 0; groups * primality::joint_base_2_steps <= 64; ++groups) {
      const primality::joint_chains start{
          {m.one, 0}, bits, primality::start_lucas_values(lucas), ~bits};
      const primality::joint_chains joint = primality::joint_steps(m, lucas, start, groups);
      const int base_2_bits = groups * primality::joint_base_2_steps;
      const int lucas_bits = groups * primality::joint_lucas_steps;
      const primality::signed_value x = primality::base_2_steps(m, start.x, bits, base_2_bits);
      const primality::lucas_values y =
          primality::lucas_steps(m, lucas, start.y, ~bits, lucas_bits);
      EXPECT_EQ(primality::settle(m, joint.x), primality::settle(m, x)) << groups;
      EXPECT_EQ(joint.y.odd_term, y.odd_term) << groups;
      EXPECT_EQ(joint.y.even_term, y.even_term) << groups;
      EXPECT_EQ(joint.d_word, base_2_bits == 64 ? 0 : bits << base_2_bits) << groups;
      EXPECT_EQ(joint.h_word, lucas_bits == 64 ? 0 : ~bits << lucas_bits) << groups;
    }
  }
}

TEST(baillie_psw, preconditions) {
  const primality::montgomery m = primality::make_montgomery(18446744073709551557u);
  const primality::lucas_parameters lucas = primality::prepare_lucas_test(m)->lucas;
  const primality::joint_chains start{{m.one, 0}, 0, primality::start_lucas_values(lucas), 0};
  constexpr const char* domain = "n % 2 == 1 && n >> 32 != 0 && n != UINT64_MAX";
  expect_each_stops({
      {[] { primality::is_baillie_psw_probable_prime((1ull << 32) + 2); },
       "is_baillie_psw_probable_prime", domain},
      {[] { primality::is_baillie_psw_probable_prime(4294967291u); },
       "is_baillie_psw_probable_prime", domain},
      {[] { primality::is_baillie_psw_probable_prime(UINT64_MAX); },
       "is_baillie_psw_probable_prime", domain},
      {[&] { primality::joint_steps(m, lucas, start, -1); }, "joint_steps", "groups >= 0"},
  });
}

}  // namespace

// The Baillie–PSW test for n above 2^32, past trial division: a strong test
// to base 2 and a strong Lucas test with Selfridge's parameters, their two
// chains of products run side by side in Montgomery arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "primality/inverse.hpp"
#include "primality/montgomery.hpp"

namespace primality {

// The chains read the bits of their exponents from the top of a word that
// moves left a bit a step: no index, and the top bit is the sign. Random
// input makes those bits unpredictable, so the chains take them in by
// masks and conditional moves, never by branches.

// All ones when the top bit of word is 1, else 0.
inline std::uint64_t top_mask(std::uint64_t word) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(word) >> 63);
}

// The `count` low bits of x at the top of a word; count from 1 to 64.
inline std::uint64_t at_top(std::uint64_t x, int count) { return x << (64 - count); }

// |c|, which holds even for the most negative c.
inline std::uint64_t magnitude_of(std::int64_t c) {
  return c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
}

// The exponents of a strong test: n ∓ 1 = d·2^s with d odd.
struct exponent {
  std::uint64_t d;
  int s;
};

// Needs x above 0.
inline exponent split_powers_of_2(std::uint64_t x) {
  const int s = std::countr_zero(x);
  return {x >> s, s};
}

// The base-2 chain.

// 2^t·R mod n for t < 8, by t doublings of R mod n: fewer than 8
// additions, which cost less than the squarings they save.
inline std::uint64_t power_of_2(const montgomery& m, std::uint64_t t) {
  std::uint64_t x = m.one;
  for (; t > 0; --t) x = add(m, x, x);
  return x;
}

// x² or 2x², as mask is 0 or all ones: takes in the next bit of the
// exponent of 2. The doubling is made on the square before its reduction,
// off the chain's path: 2t = (2·t.high + c)·R + (2·t.low mod R), with c the
// top bit of t.low, and 2·t.high + c = t.high + (t.high + c), whose second
// term is at most n; and 2·t.low·n⁻¹ ≡ t.low·(2·n⁻¹) (mod R), so the
// doubling of the low half falls on the constant. Masks, not choices, which
// a compiler may turn into branches.
inline std::uint64_t base_2_step(const montgomery& m, std::uint64_t x, std::uint64_t mask) {
  const wide_product t = multiply(x, x);
  const std::uint64_t doubling = (t.high + (t.low >> 63)) & mask;
  return reduce(m, add(m, t.high, doubling), t.low * (m.inverse + (m.inverse & mask)));
}

// Takes in the `count` bits at the top of word.
inline std::uint64_t base_2_steps(const montgomery& m, std::uint64_t x, std::uint64_t word,
                                  int count) {
  for (; count > 0; --count, word <<= 1) x = base_2_step(m, x, top_mask(word));
  return x;
}

// The end of the strong test, given x = 2^d: whether x = 1 or
// x^(2^r) = −1 for some r < s.
inline bool ends_strong_test(const montgomery& m, std::uint64_t x, int s) {
  const std::uint64_t minus_one = m.n - m.one;
  if (x == m.one) return true;
  for (int r = 0; x != minus_one; x = mul(m, x, x)) {
    if (++r == s) return false;
  }
  return true;
}

// Selfridge's parameters.

// (a/m) for odd m ≥ 3 and any a: the Jacobi symbol, by quadratic
// reciprocity.
constexpr int jacobi(std::uint64_t a, std::uint64_t m) {
  int sign = 1;
  for (a %= m; a != 0; a %= m) {
    for (; a % 2 == 0; a /= 2) {
      if (m % 8 == 3 || m % 8 == 5) sign = -sign;  // (2/m) = −1 exactly then
    }
    std::swap(a, m);
    if (a % 4 == 3 && m % 4 == 3) sign = -sign;
  }
  return m == 1 ? sign : 0;
}

// Whether n = k² for some k.
inline bool is_square(std::uint64_t n) {
  // When n = k², the square root of n rounded to a double is within 2^−21
  // of k, so rounding it to the nearest integer gives k, below 2^32.
  const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)) + 0.5);
  const std::uint64_t k = std::min<std::uint64_t>(root, 0xFFFFFFFF);
  return k * k == n;
}

// For each odd m from 5 to 63, the residues r mod m with (r/m) = −1 and
// those with (r/m) = 0, as bits of a word: the symbol by one look-up for the
// |D| nearly every n needs.
struct residues {
  std::uint64_t minus_one;
  std::uint64_t zero;
};

inline constexpr auto residues_by_symbol = [] {
  std::array<residues, 64> table{};
  for (std::size_t m = 5; m < table.size(); m += 2) {
    for (std::size_t r = 0; r < m; ++r) {
      const int symbol = jacobi(r, m);
      // A symbol of 0 needs n to share a factor with m < 64, which trial
      // division rules out before is_prime asks.
      if (symbol < 0) table[m].minus_one |= std::uint64_t{1} << r;
      if (symbol == 0) table[m].zero |= std::uint64_t{1} << r;
    }
  }
  return table;
}();

// (n/m) for odd m ≥ 5.
inline int jacobi_of(std::uint64_t n, std::uint64_t m) {
  if (m >= residues_by_symbol.size()) return jacobi(n, m);
  const std::uint64_t r = std::uint64_t{1} << (n % m);
  const residues& table = residues_by_symbol[static_cast<std::size_t>(m)];
  return (table.minus_one & r) != 0 ? -1 : (table.zero & r) != 0 ? 0 : 1;
}

// Selfridge's parameter D for the strong Lucas test (method A of Baillie and
// Wagstaff, Math. Comp. 35 (1980)): the first of 5, −7, 9, −11, 13, … with
// Jacobi symbol (D/n) = −1; 0 when there is none to find (n is a square) or
// one shares a factor with n. Needs n odd and above every |D| tried.
//
// Q = (1 − D)/4, which the Lucas test divides by, is then prime to n: each
// odd prime factor p of Q is below |D|, so the search met p (9 for p = 3)
// as an |D| before, and would have stopped there with 0 had p divided n.
//
// The steps before the chains branch on n: this search, the head's
// doublings and the division by Q. Measured against branch-free forms of all
// three (the first eight symbols at once; seven doublings kept or not by
// masks; the division by 3 or 5 by remainders by constants), they cost 2–4%
// less on every set of 64-bit values, random ones included: half of all n
// stop at D = 5, and Q = −1, 2 or ±4 needs no division.
inline std::int64_t selfridge_d(std::uint64_t n) {
  for (std::uint64_t magnitude = 5;; magnitude += 2) {
    // Every such D is 1 mod 4, so reciprocity gives (D/n) = (n/|D|).
    const int symbol = jacobi_of(n, magnitude);
    if (symbol == 0) return 0;
    if (symbol < 0) {
      const auto d = static_cast<std::int64_t>(magnitude);
      return magnitude % 4 == 1 ? d : -d;
    }
    // A square has (D/n) = 1 for every D prime to it: the search would not
    // end. Most n have found their D by now.
    if (magnitude == 13 && is_square(n)) return 0;
  }
}

// a/c mod n; needs a < n, c odd and prime to n. In either form. Of a, a + n,
// …, a + (c − 1)·n exactly one is a multiple of c, and its quotient, below n,
// is that multiple times c⁻¹ mod 2^64, even when the multiple overflows.
inline std::uint64_t divide_by_odd(const montgomery& m, std::uint64_t a, std::uint64_t c) {
  const std::uint64_t n_mod_c = m.n % c;
  // j = −a·n⁻¹ mod c, by adding n mod c to a mod c until c divides the sum:
  // fewer than c additions of small numbers, where a remainder each would
  // cost a division.
  std::uint64_t j = 0;
  for (std::uint64_t r = a % c; r != 0; ++j) r = r >= c - n_mod_c ? r - (c - n_mod_c) : r + n_mod_c;
  return (a + j * m.n) * inverse_mod_2_64(c);
}

// a/c mod n; needs a < n, c ≠ 0 and prime to n. In either form.
inline std::uint64_t divide(const montgomery& m, std::uint64_t a, std::int64_t c) {
  std::uint64_t magnitude = magnitude_of(c);
  for (; magnitude % 2 == 0; magnitude /= 2) a = halve(m, a);
  if (magnitude != 1) a = divide_by_odd(m, a, magnitude);  // Q = ±1, ±2, ±4: no division
  return c < 0 ? negate(m, a) : a;
}

// The strong Lucas test with P = 1 and Q = (1 − D)/4 asks of U and V, the
// Lucas sequences of (P, Q), and n + 1 = d·2^s with d odd, whether U_d ≡ 0 or
// V_(d·2^r) ≡ 0 for some r < s. It is run on V', the V sequence of
// (P' = P²/Q − 2, 1), as V_2k = Q^k·V'_k (both are α^2k + β^2k): then no
// power of Q is kept. With h = (d − 1)/2, and as V_(k+1) = P·V_k − Q·V_(k−1)
// and D·U_d = 2·V_(d+1) − P·V_d:
//   U_d ≡ 0 exactly when V'_h ≡ V'_(h+1),
//   V_d ≡ 0 exactly when V'_h + V'_(h+1) ≡ 0,
//   V_(d·2^r) ≡ 0 for r ≥ 1 exactly when V'_(d·2^(r−1)) ≡ 0,
// since Q, D and 2 are prime to n.

// The constants of the Lucas chain (in Montgomery form).
struct lucas_parameters {
  std::uint64_t p;  // P'
  std::uint64_t two;
};

// Needs Q prime to n.
inline lucas_parameters make_lucas_parameters(const montgomery& m, std::int64_t q) {
  const std::uint64_t two = add(m, m.one, m.one);
  return {sub(m, divide(m, m.one, q), two), two};  // P' = P²/Q − 2, with P = 1
}

// The chain under way, at k, the part of h taken in so far: {odd, even} =
// {V'_k, V'_(k+1)}, with V'_k = even when the last bit taken in was 0 (or
// none was) and odd when it was 1; all in Montgomery form. Their order is
// not kept, as their product does not need it.
struct lucas_values {
  std::uint64_t odd;
  std::uint64_t even;
};

// k = 0.
inline lucas_values start_lucas_values(const lucas_parameters& c) { return {c.p, c.two}; }

// Takes in the next bit b of h, from {V'_k, V'_(k+1)} to {V'_2k, V'_(2k+1)}
// or {V'_(2k+1), V'_(2k+2)}, by V'_2k = V'_k² − 2 and
// V'_(2k+1) = V'_k·V'_(k+1) − P'. The one to square, V'_(k+b), is the odd
// one exactly when b differs from the bit taken in before it, which the top
// bit of `differ` says (see differ_word).
inline lucas_values lucas_step(const montgomery& m, const lucas_parameters& c, lucas_values x,
                               std::uint64_t differ) {
  const std::uint64_t root = static_cast<std::int64_t>(differ) < 0 ? x.odd : x.even;
  return {mul_sub(m, x.odd, x.even, c.p), mul_sub(m, root, root, c.two)};
}

// For the `count` bits of h, with count = bit_width(h), whether each differs
// from the bit above it (0 above the top), in order from the top of a word.
// Needs h below 2^63.
inline std::uint64_t differ_word(std::uint64_t h, int count) {
  return (h ^ (h << 1)) << (63 - count);
}

// Takes in the `count` bits that the top of `differ` describes.
inline lucas_values lucas_steps(const montgomery& m, const lucas_parameters& c, lucas_values x,
                                std::uint64_t differ, int count) {
  for (; count > 0; --count, differ <<= 1) x = lucas_step(m, c, x, differ);
  return x;
}

// The end of the strong Lucas test, given {V'_h, V'_(h+1)}, in either
// order: each check below treats the two alike.
inline bool ends_lucas_test(const montgomery& m, const lucas_parameters& c, lucas_values x, int s) {
  if (x.odd == x.even || add(m, x.odd, x.even) == 0) return true;  // U_d ≡ 0 or V_d ≡ 0
  std::uint64_t y = mul_sub(m, x.odd, x.even, c.p);                // V'_d
  for (int r = 1; r < s; ++r, y = mul_sub(m, y, y, c.two)) {
    if (y == 0) return true;
  }
  return false;
}

// What the strong Lucas test needs of n besides its chain: the constants,
// and n + 1 = (2h + 1)·2^s. None when D is 0: n is a square, or shares a
// factor with a D tried, and is composite either way.
struct lucas_test {
  lucas_parameters c;
  std::uint64_t h;
  int s;
};

inline std::optional<lucas_test> prepare_lucas_test(const montgomery& m) {
  const std::int64_t d = selfridge_d(m.n);
  if (d == 0) return std::nullopt;
  const std::int64_t q = (1 - d) / 4;  // prime to n (see selfridge_d)
  const exponent e = split_powers_of_2(m.n + 1);
  return lucas_test{make_lucas_parameters(m, q), e.d / 2, e.s};
}

// The two tests.

// How many of the top bits of d the base-2 chain starts from.
inline constexpr int head_bits = 3;

// How many bits the base-2 chain takes in alone before the Lucas chain
// starts. While it is alone its steps cost a product's latency (about 12.5
// cycles, measured here); side by side with the Lucas chain they cost what
// the two take to issue (about 16.3). Nearly every composite ends with the
// base-2 chain, so each bit moved out of the joint loop saves composites
// about 3.8 cycles, and costs primes about 11, as the Lucas chain then ends
// alone. Measured with 3, 4, 6, 8, 9 and 12: with 6 or 8, odd composites
// with no small factor cost about 4% less than with 3, the same within the
// noise, and 4 gives back a third of that; primes of 40 to 64 bits cost
// about 2.5% more with 8 than with 6, and more again with 9 and 12.
inline constexpr int lucas_delay = 6;

// Baillie–PSW: whether n is a strong probable prime to base 2 and a strong
// Lucas probable prime with Selfridge's parameters. No composite below 2^64
// is both (Baillie, Fiori and Wagstaff, Math. Comp. 90 (2021), checked
// against Feitsma and Galway's list of every base-2 strong pseudoprime below
// 2^64). Needs n odd, above 2^32 and with no prime factor below the trial
// bound.
inline bool is_baillie_psw_probable_prime(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const exponent e2 = split_powers_of_2(n - 1);
  // i counts the bits of d still to take in, below the head.
  int i = std::max(static_cast<int>(std::bit_width(e2.d)) - head_bits, 0);
  std::uint64_t x = power_of_2(m, e2.d >> i);
  std::uint64_t d_word = i > 0 ? at_top(e2.d, i) : 0;
  // The base-2 chain goes first, alone for a few bits (see lucas_delay);
  // the search for D runs beside it.
  const int alone = std::min(i, lucas_delay);
  x = base_2_steps(m, x, d_word, alone);
  d_word <<= alone;
  i -= alone;
  const std::optional<lucas_test> lucas = prepare_lucas_test(m);
  if (!lucas) return false;
  const lucas_parameters& c = lucas->c;
  lucas_values y = start_lucas_values(c);
  int j = static_cast<int>(std::bit_width(lucas->h));  // the bits of h still to take in
  std::uint64_t h_word = differ_word(lucas->h, j);
  // The chains are independent, so the processor runs them side by side:
  // the second costs little more than its products.
  for (int k = std::min(i, j); k > 0; --k, d_word <<= 1, h_word <<= 1, --i, --j) {
    x = base_2_step(m, x, top_mask(d_word));
    y = lucas_step(m, c, y, h_word);
  }
  x = base_2_steps(m, x, d_word, i);
  // Nearly every composite ends here, without the rest of the Lucas chain.
  if (!ends_strong_test(m, x, e2.s)) return false;
  y = lucas_steps(m, c, y, h_word, j);
  return ends_lucas_test(m, c, y, lucas->s);
}

// The strong Lucas test alone, for any odd n above the trial bound and below
// 2^64 − 1.
inline bool is_strong_lucas_probable_prime_alone(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const std::optional<lucas_test> lucas = prepare_lucas_test(m);
  if (!lucas) return false;
  const lucas_parameters& c = lucas->c;
  const int count = static_cast<int>(std::bit_width(lucas->h));
  const lucas_values y =
      lucas_steps(m, c, start_lucas_values(c), differ_word(lucas->h, count), count);
  return ends_lucas_test(m, c, y, lucas->s);
}

}  // namespace primality

// The strong Lucas test with Selfridge's parameters for n above 2^32: its
// constants, the chain of products that forms V'_h and V'_(h+1), and its end.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "primality/chain_bits.hpp"
#include "primality/inverse.hpp"
#include "primality/montgomery.hpp"
#include "primality/selfridge.hpp"

namespace primality {

// |c|, which holds even for the most negative c.
inline std::uint64_t magnitude_of(std::int64_t c) {
  return c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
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
  // Q = ±1, ±2, ±4 need no division; ±3 and ±5, the next commonest, get
  // constant divisors.
  if (magnitude == 3) {
    a = divide_by_odd(m, a, 3);
  } else if (magnitude == 5) {
    a = divide_by_odd(m, a, 5);
  } else if (magnitude != 1) {
    a = divide_by_odd(m, a, magnitude);
  }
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
// bit of `differ` says (see differ_word). Beside the base-2 chain, the
// processor's issue sets the pace rather than the path, and these corrected
// values, with fewer instructions, measured 3–5% faster there than the
// signed ones of lucas_steps.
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

// Takes in the `count` bits that the top of `differ` describes, with
// nothing beside the chain: its path sets the pace, so its values keep their
// signs (see signed_value) and the corrections leave the path.
inline lucas_values lucas_steps(const montgomery& m, const lucas_parameters& c, lucas_values x,
                                std::uint64_t differ, int count) {
  signed_value odd{x.odd, 0}, even{x.even, 0};
  for (; count > 0; --count, differ <<= 1) {
    const signed_value root = static_cast<std::int64_t>(differ) < 0 ? odd : even;
    odd = mul_sub_signed(m, odd, even, c.p);
    even = mul_sub_signed(m, root, root, c.two);
  }
  return {settle(m, odd), settle(m, even)};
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

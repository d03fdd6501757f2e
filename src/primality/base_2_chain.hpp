// The strong test to base 2 for n above 2^32: the chain of squarings that
// forms 2^d mod n, and its end.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/chain_bits.hpp"
#include "primality/montgomery.hpp"
#include "primality/wide_product.hpp"

namespace primality {

// 2^t·R mod n for t < 32: the remainder of 2^(64+t), whose high word 2^t
// is below n > 2^32, by one division where the processor has it; else by t
// doublings of R mod n.
inline std::uint64_t power_of_2(const montgomery& m, std::uint64_t t) {
  PIERWSZA_PRECONDITION(t < 32 && (std::uint64_t{1} << t) < m.n);
#ifdef PIERWSZA_HAVE_WIDE_REMAINDER
  return wide_remainder(std::uint64_t{1} << t, 0, m.n);
#else
  std::uint64_t x = m.one;
  for (; t > 0; --t) x = add(m, x, x);
  return x;
#endif
}

// How many of the top bits of d the base-2 chain starts from: 5 by one
// division (see power_of_2, which needs no more), 3 where there is none, as
// up to 7 doublings then cost less than the squarings they save, and up to
// 31 would not. A slower division shifts the balance (bench/TUNING.md).
#ifdef PIERWSZA_HAVE_WIDE_REMAINDER
inline constexpr int head_bits = 5;
#else
inline constexpr int head_bits = 3;
#endif
static_assert(head_bits <= 5);

// The base-2 chain at its start, for n − 1 = d·2^s: x = 2^(d's head)·R mod
// n, and the bits of d below the head, at the top of a word, and how many.
struct base_2_start {
  std::uint64_t x;
  std::uint64_t word;
  int bits;
};

// For odd d.
inline base_2_start start_base_2_chain(const montgomery& m, std::uint64_t d) {
  PIERWSZA_PRECONDITION(d % 2 == 1);
  const int bits = std::max(static_cast<int>(std::bit_width(d)) - head_bits, 0);
  return {power_of_2(m, d >> bits), bits > 0 ? at_top(d, bits) : 0, bits};
}

// x² or 2x², as mask is 0 or all ones: takes in the next bit of the
// exponent of 2. The doubling is made on the square before its reduction,
// off the chain's path: 2t = (2·t.high + c)·R + (2·t.low mod R), with c the
// top bit of t.low, and 2·t.high + c = t.high + (t.high + c), whose second
// term is at most n; and 2·t.low·n⁻¹ ≡ t.low·(2·n⁻¹) (mod R), so the
// doubling of the low half falls on the constant. Masks, not choices, which
// a compiler may turn into branches. The result keeps its sign (see
// signed_value): the path from one square to the next is three products
// and a subtraction.
inline signed_value base_2_step(const montgomery& m, signed_value x, std::uint64_t mask) {
  PIERWSZA_PRECONDITION(mask == 0 || mask == ~std::uint64_t{0});
  const wide_product t = square(m, x);
  const std::uint64_t doubling = (t.high + (t.low >> 63)) & mask;
  return reduce_signed(m, add(m, t.high, doubling), t.low * (m.inverse + (m.inverse & mask)));
}

// Takes in the `count` bits at the top of word, from 0 to 64.
inline signed_value base_2_steps(const montgomery& m, signed_value x, std::uint64_t word,
                                 int count) {
  PIERWSZA_PRECONDITION(count >= 0 && count <= 64);
  for (; count > 0; --count, word <<= 1) x = base_2_step(m, x, top_mask(word));
  return x;
}

// The end of the strong test, given x = 2^d below n and s ≥ 1: whether
// x = 1 or x^(2^r) = −1 for some r < s.
inline bool ends_strong_test(const montgomery& m, std::uint64_t x, int s) {
  PIERWSZA_PRECONDITION(x < m.n && s >= 1);
  const std::uint64_t minus_one = m.n - m.one;
  if (x == m.one) return true;
  for (int r = 0; x != minus_one; x = mul(m, x, x)) {
    if (++r == s) return false;
  }
  return true;
}

}  // namespace primality

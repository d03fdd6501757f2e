// The strong test to base 2 for n below 2^32, past trial division: a chain
// of products that fit in one word, with no division.
#pragma once

#include <bit>
#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/inverse.hpp"
#include "primality/opaque.hpp"
#include "primality/wide_product.hpp"

namespace primality {

// Let R = 2^64 here too: the product t of two values below 2^32 is below R,
// so Montgomery's reduction of it needs no high half. With q = t·n⁻¹ mod R,
// read as a signed word, q·n agrees with t in its low 64 bits, so
// t·R⁻¹ ≡ (t − q·n)/R = −⌊q·n/R⌋ (mod n): three multiplications and no
// correction. A chain therefore keeps h, the negative of the value it stands
// for, and as q lies in [−R/2, R/2), h lies in [−(n+1)/2, (n−1)/2] (whose
// two ends stand for the same value): its square is at most 2^62, and twice
// that is below R.
struct montgomery_below_2_32 {
  std::int64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
};

// From h for x, h for x²·2^bit·R⁻¹, for odd n below 2^32, h in its range
// and bit 0 or 1. Doubling costs nothing: 2^bit·t·n⁻¹ = t·(n⁻¹·2^bit), and
// 2^bit·t stays below R.
inline std::int64_t base_2_step_below_2_32(const montgomery_below_2_32& m, std::int64_t h,
                                           std::uint64_t bit) {
  PIERWSZA_PRECONDITION(m.n % 2 == 1 && m.n >> 32 == 0);
  PIERWSZA_PRECONDITION(-(m.n + 1) / 2 <= h && h <= (m.n - 1) / 2 && bit <= 1);
  const std::uint64_t t = static_cast<std::uint64_t>(h) * static_cast<std::uint64_t>(h);
  const std::uint64_t q = t * (m.inverse << bit);
  return multiply_high_signed(static_cast<std::int64_t>(q), m.n);
}

// Whether odd n, with 1 < n < 2^32, is a strong probable prime to base 2:
// with n − 1 = d·2^s, d odd, whether 2^d ≡ 1 or 2^(d·2^r) ≡ −1 for some
// r < s.
//
// No division: the chain starts by reducing 2^u, for u the top six bits of
// n − 1, as it stands (u < 64), not in Montgomery form. So each product
// leaves a factor R⁻¹ more: after j of them the chain holds 2^(the bits so
// far) times R^−(2^j−1). A second chain, of squarings from R⁻¹ beside the
// first, gives that factor, and ±1 is looked for as ± the factor.
//
// The chain takes in every bit of n − 1 below the top six but the last,
// which would only square 2^(d·2^(s−1)): 25 steps for nearly every n
// (leading zero bits only square what it holds), with no branch on the
// bits. Only the last s steps look for ±1, folded into one flag: where the
// loops end depends on s, which random n make a guess, but measured on
// random 32-bit primes a misprediction costs less than looking at every
// step did.
inline bool is_base_2_strong_probable_prime_below_2_32(std::uint32_t n) {
  PIERWSZA_PRECONDITION(n % 2 == 1 && n > 1);
  // n, its sign hidden from the compiler, which would otherwise multiply
  // without sign and correct after (see opaque).
  const montgomery_below_2_32 m{opaque(static_cast<std::int64_t>(n)), inverse_mod_2_64(n)};
  const std::uint32_t e = n - 1;
  const int s = std::countr_zero(e);
  // When d has no bit below the top six (d·2^s with s ≥ 26, a handful of
  // n), the chain starts from 1 and takes in every bit.
  const int steps = s < 26 ? 26 : 32;
  // 2^u·R⁻¹ ≡ −⌊q·n/R⌋ for q = 2^u·n⁻¹ mod R, as for any product below R.
  const std::uint64_t u = std::uint64_t{e} >> steps;
  std::int64_t h = multiply_high_signed(static_cast<std::int64_t>(m.inverse << u), m.n);
  std::int64_t factor = multiply_high_signed(static_cast<std::int64_t>(m.inverse), m.n);  // −R⁻¹
  int i = steps - 1;  // the next bit of e
  for (; i > s; --i) {
    h = base_2_step_below_2_32(m, h, (e >> i) & 1);
    factor = base_2_step_below_2_32(m, factor, 0);
  }
  // Now, for i = s, …, 1, −h stands for 2^(e >> i), which is 2^(d·2^r) for
  // r = s − i, times the factor that −factor stands for.
  bool passes = false;
  for (; i > 0; --i) {
    h = base_2_step_below_2_32(m, h, (e >> i) & 1);
    factor = base_2_step_below_2_32(m, factor, 0);
    // Two values of the range are congruent only when equal, or at its two
    // ends; no n past trial division meets ±1 at an end, so equality
    // decides (tools/verify_below_2_32 checks is_prime for every n).
    passes |= ((i == s) & (h == factor)) | (h == -factor);
  }
  return passes;
}

}  // namespace primality

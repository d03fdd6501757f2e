// Arithmetic modulo an odd 64-bit n in Montgomery form: let R = 2^64, and
// let x stand for x·R mod n. Every value is kept below n, but the chains'
// signed values (see signed_value).
#pragma once

#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/inverse.hpp"
#include "primality/opaque.hpp"
#include "primality/wide_product.hpp"

namespace primality {

struct montgomery {
  std::uint64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
  std::uint64_t one;      // R mod n
};

// The constants for odd n above 1.
inline montgomery make_montgomery(std::uint64_t n) {
  PIERWSZA_PRECONDITION(n % 2 == 1 && n > 1);
  return {n, inverse_mod_2_64(n), (0 - n) % n};  // (R − n) mod n = R mod n
}

// a − b mod n, for a ≤ n and b < n; below n when a is. In either form, as
// the form is linear.
inline std::uint64_t sub(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  PIERWSZA_PRECONDITION(a <= m.n && b < m.n);
  return a >= b ? a - b : a - b + m.n;
}

// a + b mod n, for a < n and b ≤ n. In either form. A compiler may make its
// choice a branch: in the base-2 chain, where b is 0 after every 0 bit, that
// measured faster than a choice by masks, which adds to every step.
inline std::uint64_t add(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  PIERWSZA_PRECONDITION(a < m.n && b <= m.n);
  return a >= m.n - b ? a - (m.n - b) : a + b;
}

// −a mod n, for a < n. In either form.
inline std::uint64_t negate(const montgomery& m, std::uint64_t a) {
  PIERWSZA_PRECONDITION(a < m.n);
  return a == 0 ? 0 : m.n - a;
}

// a/2 mod n, for a < n. In either form: an odd a becomes (a + n)/2,
// computed without overflowing.
inline std::uint64_t halve(const montgomery& m, std::uint64_t a) {
  PIERWSZA_PRECONDITION(a < m.n);
  return a % 2 == 0 ? a / 2 : a / 2 + m.n / 2 + 1;
}

// Montgomery's reduction: t·R⁻¹ mod n for t = high·R + low with high < n,
// given q = low·n⁻¹ mod R. Then q·n ≡ t (mod R), so t − q·n has a zero low
// half and (t − q·n)/R = high − ⌊q·n/R⌋, which lies in (−n, n). Anything to
// add to the result is added to high instead, while the products run, so
// that the chains wait for one correction, not two. That correction takes
// both differences from ⌊q·n/R⌋ at once, high + n formed before it is there
// (wrapping round 2^64 where it must): the chain waits for one subtraction
// and the choice, not two steps and the choice.
inline std::uint64_t reduce(const montgomery& m, std::uint64_t high, std::uint64_t q) {
  PIERWSZA_PRECONDITION(high < m.n);
  const std::uint64_t product = multiply(q, m.n).high;
  const std::uint64_t below = high - product;
  const std::uint64_t wrapped = opaque(high + m.n) - product;
  return high < product ? wrapped : below;
}

// A value of a chain that skips the correction: the integer high − ⌊q·n/R⌋
// of `reduce`, in (−n, n] (n only from a product of 0 less 0, see
// mul_sub_signed), which stands for itself mod n. It may need 65 bits, so it
// is kept as its word mod 2^64 and its sign, a mask.
struct signed_value {
  std::uint64_t word;
  std::uint64_t negative;  // all ones when the value is word − 2^64
};

// Whether x is a signed value of n's: in (−n, n], its sign a mask.
inline bool in_signed_range(const montgomery& m, signed_value x) {
  if (x.negative == 0) return x.word <= m.n;
  return x.negative == ~std::uint64_t{0} && x.word > 0 - m.n;  // word − 2^64 > −n
}

// Montgomery's reduction as `reduce`, without the correction: one step less
// on a chain's path, the sign left for whoever uses the value. For high ≤ n;
// gives (−n, n], n only when high = n and q = 0.
inline signed_value reduce_signed(const montgomery& m, std::uint64_t high, std::uint64_t q) {
  PIERWSZA_PRECONDITION(high <= m.n);
  const std::uint64_t product = multiply(q, m.n).high;
  return {high - product, 0 - static_cast<std::uint64_t>(high < product)};
}

// The value in [0, n) that x stands for.
inline std::uint64_t settle(const montgomery& m, signed_value x) {
  PIERWSZA_PRECONDITION(in_signed_range(m, x));
  const std::uint64_t v = x.word + (x.negative & m.n);
  return v == m.n ? 0 : v;
}

// x², with x in (−n, n], so at most n²: its high half is below n. A negative x is word − 2^64,
// whose square word² − 2^65·word + 2^128 has word²'s low half and a high half 2·word less, mod
// 2^64: the sign costs one subtraction off the path, as the square's high half is not needed until
// its reduction ends.
inline wide_product square(const montgomery& m, signed_value x) {
  PIERWSZA_PRECONDITION(in_signed_range(m, x));
  const wide_product t = multiply(x.word, x.word);
  return {t.high - (x.negative & (x.word << 1)), t.low};
}

// a·b·R⁻¹ − c mod n as a signed value, for a, b in (−n, n] and c < n. With
// a = wa − sa·2^64 and b = wb − sb·2^64, a·b = wa·wb − (sa·wb + sb·wa)·2^64 +
// sa·sb·2^128: the low half of wa·wb, and its high half less sa·wb and sb·wa,
// mod 2^64. A product of factors of opposite sign, below 0 unless one factor
// is 0, gets n·R added, as a·b > −n² makes a·b + n·R > 0: the reduction needs
// its input in [0, n·R]. That makes a 0 product n·R, so a result may be n
// when c is 0; the chains subtract P' or 2, never 0. All of it runs beside
// the products: the path from a factor to the result is three products and
// a subtraction.
inline signed_value mul_sub_signed(const montgomery& m, signed_value a, signed_value b,
                                   std::uint64_t c) {
  PIERWSZA_PRECONDITION(in_signed_range(m, a) && in_signed_range(m, b) && c < m.n);
  const wide_product t = multiply(a.word, b.word);
  const std::uint64_t high = t.high - (a.negative & b.word) - (b.negative & a.word) +
                             ((a.negative ^ b.negative) & m.n);  // in [0, n]
  return reduce_signed(m, sub(m, high, c), t.low * m.inverse);
}

// a·b·R⁻¹ − c mod n, for a, b, c < n.
inline std::uint64_t mul_sub(const montgomery& m, std::uint64_t a, std::uint64_t b,
                             std::uint64_t c) {
  PIERWSZA_PRECONDITION(a < m.n && b < m.n && c < m.n);
  const wide_product t = multiply(a, b);  // t.high < n, as a·b < n²
  return reduce(m, sub(m, t.high, c), t.low * m.inverse);
}

// a·b·R⁻¹ mod n, for a, b < n.
inline std::uint64_t mul(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  return mul_sub(m, a, b, 0);
}

}  // namespace primality

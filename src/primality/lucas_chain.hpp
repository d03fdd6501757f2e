// The strong Lucas test with Selfridge's parameters: its constants, the
// chain of products that forms V'_h and V'_(h+1), and its end.
#pragma once

#include <bit>
#include <cstdint>
#include <numeric>
#include <optional>

#include "contract/precondition.hpp"
#include "primality/chain_bits.hpp"
#include "primality/division.hpp"
#include "primality/montgomery.hpp"
#include "primality/selfridge.hpp"

namespace primality {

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

// For Q prime to n.
inline lucas_parameters make_lucas_parameters(const montgomery& m, std::int64_t q) {
  PIERWSZA_PRECONDITION(q != 0 && std::gcd(magnitude_of(q), m.n) == 1);
  const std::uint64_t two = add(m, m.one, m.one);
  return {sub(m, divide(m, m.one, q), two), two};  // P' = P²/Q − 2, with P = 1
}

// The chain under way, at k, the part of h taken in so far: V'_k and
// V'_(k+1), held by the parity of their index, not in order, as their
// product does not need it: odd_term is the one of odd index, even_term the
// one of even index. So V'_k is even_term when the last bit taken in was 0
// (or none was) and odd_term when it was 1. In Montgomery form.
struct lucas_values {
  std::uint64_t odd_term;
  std::uint64_t even_term;
};

// k = 0.
inline lucas_values start_lucas_values(const lucas_parameters& lucas) {
  return {lucas.p, lucas.two};
}

// Takes in the next bit b of h, from {V'_k, V'_(k+1)} to {V'_2k, V'_(2k+1)}
// or {V'_(2k+1), V'_(2k+2)}, by V'_2k = V'_k² − 2 and
// V'_(2k+1) = V'_k·V'_(k+1) − P'. The one to square, V'_(k+b), is the odd
// one exactly when b differs from the bit taken in before it, which the top
// bit of `differ` says (see differ_word). Beside the base-2 chain, the
// processor's issue sets the pace rather than the path, and these corrected
// values, with fewer instructions, measured faster there than the signed
// ones of lucas_steps.
inline lucas_values lucas_step(const montgomery& m, const lucas_parameters& lucas, lucas_values x,
                               std::uint64_t differ) {
  const std::uint64_t root = static_cast<std::int64_t>(differ) < 0 ? x.odd_term : x.even_term;
  return {mul_sub(m, x.odd_term, x.even_term, lucas.p), mul_sub(m, root, root, lucas.two)};
}

// For the `count` bits of h, with count = bit_width(h), whether each differs
// from the bit above it (0 above the top), in order from the top of a word;
// for h below 2^63.
inline std::uint64_t differ_word(std::uint64_t h, int count) {
  PIERWSZA_PRECONDITION(h >> 63 == 0 && count == static_cast<int>(std::bit_width(h)));
  return (h ^ (h << 1)) << (63 - count);
}

// Takes in the `count` bits, from 0 to 64, that the top of `differ`
// describes, with nothing beside the chain: its path sets the pace, so its
// values keep their signs (see signed_value) and the corrections leave the
// path.
inline lucas_values lucas_steps(const montgomery& m, const lucas_parameters& lucas, lucas_values x,
                                std::uint64_t differ, int count) {
  PIERWSZA_PRECONDITION(count >= 0 && count <= 64);
  signed_value odd{x.odd_term, 0}, even{x.even_term, 0};
  for (; count > 0; --count, differ <<= 1) {
    const signed_value root = static_cast<std::int64_t>(differ) < 0 ? odd : even;
    odd = mul_sub_signed(m, odd, even, lucas.p);
    even = mul_sub_signed(m, root, root, lucas.two);
  }
  return {settle(m, odd), settle(m, even)};
}

// The end of the strong Lucas test, given {V'_h, V'_(h+1)} in either
// order, as each check below treats the two alike, and s ≥ 1.
inline bool ends_lucas_test(const montgomery& m, const lucas_parameters& lucas, lucas_values x,
                            int s) {
  PIERWSZA_PRECONDITION(s >= 1);
  // U_d ≡ 0 or V_d ≡ 0
  if (x.odd_term == x.even_term || add(m, x.odd_term, x.even_term) == 0) return true;
  std::uint64_t y = mul_sub(m, x.odd_term, x.even_term, lucas.p);  // V'_d
  for (int r = 1; r < s; ++r, y = mul_sub(m, y, y, lucas.two)) {
    if (y == 0) return true;
  }
  return false;
}

// What the strong Lucas test needs of n besides its chain: the constants,
// and n + 1 = (2h + 1)·2^s. None when D is 0: n is a square, or shares a
// factor with a D tried, and is composite either way.
struct lucas_test {
  lucas_parameters lucas;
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

// The strong Lucas test alone, for odd n below 2^64 − 1 and above every |D|
// that Selfridge's search tries for it.
inline bool is_strong_lucas_probable_prime_alone(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const std::optional<lucas_test> test = prepare_lucas_test(m);
  if (!test) return false;
  const int count = static_cast<int>(std::bit_width(test->h));
  const lucas_values y = lucas_steps(m, test->lucas, start_lucas_values(test->lucas),
                                     differ_word(test->h, count), count);
  return ends_lucas_test(m, test->lucas, y, test->s);
}

}  // namespace primality

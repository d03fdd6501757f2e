// The test below 2^32, past trial division: one strong test to base 2, and
// a look-up among the composites that pass it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "primality/base_2_pseudoprimes.hpp"
#include "primality/inverse.hpp"
#include "primality/wide_product.hpp"

namespace primality {

// Let R = 2^64 here too: the product t of two values below 2^32
// is below R, so Montgomery's reduction of it needs no high half. With
// q = t·n⁻¹ mod R, q·n agrees with t in its low 64 bits, so
// t·R⁻¹ ≡ (t − q·n)/R = −⌊q·n/R⌋ (mod n): three multiplications and no
// correction. A chain therefore keeps h, the negative of the value it stands
// for; h lies in [−1, n), −1 held as 2^64 − 1, whose square is still exact.
struct montgomery_below_2_32 {
  std::uint64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
};

// From h for x, h for x²·2^bit·R⁻¹. Doubling costs nothing: with q = t·2n⁻¹ mod R, q·n
// agrees with 2t in its low 64 bits, so 2t·R⁻¹ ≡ c − ⌊q·n/R⌋, where c is the
// bit of 2t above them. Needs n odd and below 2^32.
inline std::uint64_t base_2_step_below_2_32(const montgomery_below_2_32& m, std::uint64_t h,
                                            std::uint64_t bit) {
  const std::uint64_t t = h * h;
  // Shifts, not a choice: a branch on the bit would be mispredicted half the
  // time.
  const std::uint64_t q = t * (m.inverse << bit);
  const std::uint64_t c = (t >> 63) & bit;
  return multiply(q, m.n).high - c;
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
// Random input makes any branch on the bits of n a coin toss, so the chain
// takes in every bit of n − 1 below the top six, 26 steps for every n
// (leading zero bits only square what it holds), and the checks along the
// way are folded into one flag instead of ending the loop.
inline bool is_base_2_strong_probable_prime_below_2_32(std::uint64_t n) {
  const montgomery_below_2_32 m{n, inverse_mod_2_64(n)};
  const std::uint64_t e = n - 1;
  const int s = std::countr_zero(e);
  // When d has no bit below the top six (d·2^s with s ≥ 26, a handful of
  // n), the chain starts from 1 and takes in every bit.
  const int steps = s < 26 ? 26 : 32;
  // 2^u·R⁻¹ ≡ −⌊q·n/R⌋ for q = 2^u·n⁻¹ mod R, as for any product below R.
  std::uint64_t h = multiply(m.inverse << (e >> steps), n).high;
  std::uint64_t factor = multiply(m.inverse, n).high;  // −R⁻¹
  bool passes = false;
  for (int i = steps - 1; i >= 0; --i) {
    h = base_2_step_below_2_32(m, h, (e >> i) & 1);
    factor = base_2_step_below_2_32(m, factor, 0);
    // Now −h stands for 2^(e >> i), which is 2^(d·2^r) for r = s − i, times
    // the factor that −factor stands for. The last bit of d is a doubling,
    // which may leave −1 for n − 1.
    const std::uint64_t x = h == UINT64_MAX ? n - 1 : h;
    passes |= ((i == s) & (x == factor)) | ((i >= 1) & (i <= s) & (x + factor == n));
  }
  return passes;
}

// The base-2 strong pseudoprimes of the table, placed by a hash of their
// value into slots where a look-up compares n with a fixed window of slots,
// with no branch: random input would mispredict a search that stops early.
// Each value sits in the first free slot from its home, which the build
// checks lies within the window.
inline constexpr int pseudoprime_hash_bits = 13;
inline constexpr std::size_t pseudoprime_window = 8;

// The home slot of n < 2^32, by Fibonacci hashing: the top bits of n times
// 2^32 divided by the golden ratio.
constexpr std::size_t pseudoprime_home(std::uint64_t n) {
  return static_cast<std::uint32_t>(n * 0x9E37'79B1) >> (32 - pseudoprime_hash_bits);
}

struct pseudoprime_slots {
  std::array<std::uint32_t, (std::size_t{1} << pseudoprime_hash_bits) + pseudoprime_window - 1>
      values;                   // 0 marks a free slot: no pseudoprime is 0
  std::size_t widest_distance;  // of a value from its home
};

inline constexpr pseudoprime_slots pseudoprime_table = [] {
  pseudoprime_slots table{};
  for (const std::uint32_t p : base_2_pseudoprimes) {
    std::size_t i = pseudoprime_home(p);
    while (table.values[i] != 0) ++i;
    table.values[i] = p;
    table.widest_distance = std::max(table.widest_distance, i - pseudoprime_home(p));
  }
  return table;
}();
static_assert(pseudoprime_table.widest_distance < pseudoprime_window);

// Whether n < 2^32 is one of base_2_pseudoprimes.
inline bool is_base_2_pseudoprime(std::uint64_t n) {
  const std::uint32_t* const window = pseudoprime_table.values.data() + pseudoprime_home(n);
  bool found = false;
  for (std::size_t i = 0; i < pseudoprime_window; ++i) found |= window[i] == n;
  return found;
}

}  // namespace primality

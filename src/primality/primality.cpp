// The primality test: trial division by the small primes, then a
// deterministic strong-probable-prime (Miller-Rabin) test over a base set
// proven for every n below 2^64, in Montgomery arithmetic: base 2 alone,
// then the others together.
#include "primality/primality.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace {

__extension__ using uint128 = unsigned __int128;

// x⁻¹ mod 2^64; needs x odd. Newton's iteration doubles the number of correct
// low bits each step, starting from x itself, which is correct to three.
constexpr std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  std::uint64_t inverse = x;
  for (int i = 0; i < 5; ++i) inverse *= 2 - x * inverse;
  return inverse;
}

// Divisibility by an odd constant p without a division (Granlund and
// Montgomery, 1994): n is a multiple of p exactly when n·p⁻¹ mod 2^64 ≤
// ⌊(2^64−1)/p⌋.
struct odd_divisor {
  std::uint64_t inverse;  // p⁻¹ mod 2^64
  std::uint64_t limit;    // ⌊(2^64−1)/p⌋
};

// Measured on random 64-bit n, bounds from 300 to 2000 cost the same; this
// one gives 168 odd primes, a whole number of groups.
constexpr std::uint64_t trial_bound = trial_division_bound;

// Divisors are tried a group at a time, with one branch per group: which
// divisor ends the search is unpredictable, so fewer branches mean fewer
// mispredictions.
constexpr std::size_t group_size = 8;

// Whether each n below the bound is prime, by trial division at compile
// time. It gives the verdict for such n, which the divisors below cannot (a
// prime n is one of them), and the divisors themselves.
constexpr auto is_small_prime = [] {
  std::array<bool, trial_bound> table{};
  for (std::uint64_t n = 2; n < trial_bound; ++n) {
    table[n] = true;
    for (std::uint64_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) table[n] = false;
    }
  }
  return table;
}();

constexpr std::size_t odd_prime_count =
    static_cast<std::size_t>(std::count(is_small_prime.begin() + 3, is_small_prime.end(), true));
static_assert(odd_prime_count % group_size == 0);

constexpr auto odd_divisors = [] {
  std::array<odd_divisor, odd_prime_count> divisors{};
  std::size_t i = 0;
  for (std::uint64_t p = 3; p < trial_bound; ++p) {
    if (is_small_prime[p]) divisors[i++] = {inverse_mod_2_64(p), UINT64_MAX / p};
  }
  return divisors;
}();

// Whether an odd prime below the bound divides n.
bool has_small_odd_divisor(std::uint64_t n) {
  for (std::size_t i = 0; i < odd_divisors.size(); i += group_size) {
    bool divisible = false;
    for (std::size_t j = i; j < i + group_size; ++j) {
      divisible |= n * odd_divisors[j].inverse <= odd_divisors[j].limit;
    }
    if (divisible) return true;
  }
  return false;
}

// Arithmetic modulo an odd n in Montgomery form; let R = 2^64, and let x
// stand for x·R mod n.
struct montgomery {
  std::uint64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
  std::uint64_t one;      // R mod n
};

// The constants for n; needs n odd and above 1.
montgomery make_montgomery(std::uint64_t n) {
  return {n, inverse_mod_2_64(n), (0 - n) % n};  // (R − n) mod n = R mod n
}

// a·b·R⁻¹ mod n; needs a, b < n.
std::uint64_t mul(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  const uint128 t = uint128{a} * b;
  const auto low = static_cast<std::uint64_t>(t);
  const auto high = static_cast<std::uint64_t>(t >> 64);
  const std::uint64_t q = low * m.inverse;  // q·n ≡ t (mod R)
  const auto qn_high = static_cast<std::uint64_t>((uint128{q} * m.n) >> 64);
  // t − q·n has zero low half, and (t − q·n)/R = high − qn_high lies in (−n, n).
  return high >= qn_high ? high - qn_high : high - qn_high + m.n;
}

// a + b mod n; needs a, b < n. In either form, as the form is linear.
std::uint64_t add(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  return a >= m.n - b ? a - (m.n - b) : a + b;
}

// The exponents of the strong test: n − 1 = d·2^s with d odd.
struct exponent {
  std::uint64_t d;
  int s;
};

// The last step of the strong test: given x = a^d, whether x = 1 or
// x^(2^r) = −1 for some r < s.
bool ends_strong_test(const montgomery& m, std::uint64_t x, exponent e) {
  const std::uint64_t minus_one = m.n - m.one;
  if (x == m.one) return true;
  for (int r = 0; x != minus_one; x = mul(m, x, x)) {
    if (++r == e.s) return false;
  }
  return true;
}

// Whether n is a strong probable prime to base 2. It turns away nearly every
// composite that trial division lets through, at the cost of one chain of
// squarings, so it runs alone first.
bool is_strong_probable_prime_to_2(const montgomery& m, exponent e) {
  // x = 2^d, from the top bit of d down: square, and where the bit is set,
  // double, which costs an addition instead of a multiplication. The top
  // six bits give an exponent below 64, so x starts as 2^top·R mod n from
  // one division.
  int shift = std::max(static_cast<int>(std::bit_width(e.d)) - 6, 0);
  auto x = static_cast<std::uint64_t>((uint128{1} << (64 + (e.d >> shift))) % m.n);
  while (shift > 0) {
    --shift;
    x = mul(m, x, x);
    const std::uint64_t doubled = add(m, x, x);
    x = (e.d >> shift) & 1 ? doubled : x;  // a select: the bits are unpredictable
  }
  return ends_strong_test(m, x, e);
}

// J. Sinclair (2011): no composite n < 2^64 is a strong probable prime to
// the bases 2, 325, 9375, 28178, 450775, 9780504 and 1795265022, checked
// against Feitsma and Galway's list of every base-2 strong pseudoprime below
// 2^64. These are the six after 2.
constexpr std::array<std::uint64_t, 6> bases_after_2 = {325,    9375,    28178,
                                                        450775, 9780504, 1795265022};

// Whether n is a strong probable prime to each of those bases that is not a
// multiple of n.
bool is_strong_probable_prime_to_bases_after_2(const montgomery& m, exponent e) {
  constexpr auto& bases = bases_after_2;
  const auto r2 = static_cast<std::uint64_t>((uint128{m.one} << 64) % m.n);  // R² mod n
  std::array<std::uint64_t, bases.size()> a{};
  for (std::size_t i = 0; i < bases.size(); ++i) {
    a[i] = mul(m, bases[i] < m.n ? bases[i] : bases[i] % m.n, r2);
  }
  // x = a^d for all bases at once, four bits of d at a time (x ← x^16·a^digit)
  // from a table of a^0 … a^15. The bases' chains of multiplications are
  // independent, so the processor overlaps them.
  std::array<std::array<std::uint64_t, bases.size()>, 16> powers;  // powers[j][i] = a[i]^j
  powers[0].fill(m.one);
  for (std::size_t j = 1; j < powers.size(); ++j) {
    for (std::size_t i = 0; i < a.size(); ++i) powers[j][i] = mul(m, powers[j - 1][i], a[i]);
  }
  // The lowest bit of the top digit of d.
  int shift = static_cast<int>(std::bit_width(e.d) - 1) / 4 * 4;
  std::array<std::uint64_t, bases.size()> x = powers[(e.d >> shift) & 15];
  while (shift > 0) {
    shift -= 4;
    for (int k = 0; k < 4; ++k) {
      for (auto& v : x) v = mul(m, v, v);
    }
    const auto& factor = powers[(e.d >> shift) & 15];
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = mul(m, x[i], factor[i]);
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A multiple of n says nothing about n.
    if (a[i] != 0 && !ends_strong_test(m, x[i], e)) return false;
  }
  return true;
}

// Needs n odd and above 1.
bool is_strong_probable_prime(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const int s = std::countr_zero(n - 1);
  const exponent e{(n - 1) >> s, s};
  return is_strong_probable_prime_to_2(m, e) && is_strong_probable_prime_to_bases_after_2(m, e);
}

}  // namespace

bool is_prime(std::uint64_t n) {
  if (n < trial_bound) return is_small_prime[n];
  if (n % 2 == 0 || has_small_odd_divisor(n)) return false;
  if (n < trial_bound * trial_bound) return true;
  return is_strong_probable_prime(n);
}

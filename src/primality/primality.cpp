// The primality test: trial division by the primes below 1000, then a
// deterministic strong-probable-prime (Miller-Rabin) test over a base set
// proven for every n below 2^64, in Montgomery arithmetic.
#include "primality/primality.hpp"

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
// ⌊(2^64−1)/p⌋, and that product is then the quotient n/p.
struct odd_divisor {
  std::uint64_t inverse;  // p⁻¹ mod 2^64
  std::uint64_t limit;    // ⌊(2^64−1)/p⌋
};

// Trial division by the odd primes below this bound settles every n below
// its square and turns away most composites before the costlier test.
// Measured on random 64-bit n: 100 leaves a quarter of odd n to the strong
// test, 1000 a sixth, and beyond that the divisions cost what they save.
constexpr std::uint64_t trial_bound = 1000;

// Whether an odd p above 2 is prime; for building the table at compile time.
constexpr bool is_odd_prime_by_trial_division(std::uint64_t p) {
  for (std::uint64_t d = 3; d * d <= p; d += 2) {
    if (p % d == 0) return false;
  }
  return true;
}

constexpr std::size_t odd_prime_count = [] {
  std::size_t count = 0;
  for (std::uint64_t p = 3; p < trial_bound; p += 2) count += is_odd_prime_by_trial_division(p);
  return count;
}();

constexpr auto odd_divisors = [] {
  std::array<odd_divisor, odd_prime_count> divisors{};
  std::size_t i = 0;
  for (std::uint64_t p = 3; p < trial_bound; p += 2) {
    if (is_odd_prime_by_trial_division(p)) divisors[i++] = {inverse_mod_2_64(p), UINT64_MAX / p};
  }
  return divisors;
}();

// Arithmetic modulo an odd n in Montgomery form; let R = 2^64, and let x
// stand for x·R mod n.
struct montgomery {
  std::uint64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
  std::uint64_t one;      // R mod n
  std::uint64_t r2;       // R² mod n
};

// The constants for n; needs n odd and above 1.
montgomery make_montgomery(std::uint64_t n) {
  const std::uint64_t one = (0 - n) % n;  // (R − n) mod n
  const auto r2 = static_cast<std::uint64_t>((uint128{one} << 64) % n);
  return {n, inverse_mod_2_64(n), one, r2};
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

// J. Sinclair (2011): no composite n < 2^64 is a strong probable prime to all
// seven bases, checked against Feitsma and Galway's list of every base-2
// strong pseudoprime below 2^64.
constexpr std::array<std::uint64_t, 7> bases = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};

// Whether n is a strong probable prime to every base that is not a multiple
// of n; needs n odd and above 1.
bool is_strong_probable_prime(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const std::uint64_t minus_one = n - m.one;
  const int s = std::countr_zero(n - 1);
  const std::uint64_t d = (n - 1) >> s;

  std::array<std::uint64_t, bases.size()> a{};
  for (std::size_t i = 0; i < bases.size(); ++i) {
    a[i] = mul(m, bases[i] < n ? bases[i] : bases[i] % n, m.r2);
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
  int shift = static_cast<int>(std::bit_width(d) - 1) / 4 * 4;
  std::array<std::uint64_t, bases.size()> x = powers[(d >> shift) & 15];
  while (shift > 0) {
    shift -= 4;
    for (int k = 0; k < 4; ++k) {
      for (auto& v : x) v = mul(m, v, v);
    }
    const auto& factor = powers[(d >> shift) & 15];
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = mul(m, x[i], factor[i]);
  }
  // n passes for base a when a^d ≡ 1 or a^(d·2^r) ≡ −1 for some r < s.
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (a[i] == 0) continue;  // a multiple of n says nothing about n
    std::uint64_t y = x[i];
    if (y == m.one) continue;
    int r = 0;
    while (y != minus_one && ++r < s) y = mul(m, y, y);
    if (y != minus_one) return false;
  }
  return true;
}

}  // namespace

bool is_prime(std::uint64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  for (const odd_divisor& d : odd_divisors) {
    const std::uint64_t quotient = n * d.inverse;
    if (quotient <= d.limit) return quotient == 1;
  }
  if (n < trial_bound * trial_bound) return true;
  return is_strong_probable_prime(n);
}

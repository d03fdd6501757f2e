// The primality test: trial division by the small primes, then below 2^32
// a strong test to base 2 and a look-up among the composites that pass it,
// and above the Baillie–PSW test (a strong test to base 2 and a strong Lucas
// test), which no composite below 2^64 passes, in Montgomery arithmetic with
// the two chains of products run side by side.
#include "primality/primality.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "primality/base_2_pseudoprimes.hpp"
#include "primality/wide_product.hpp"

namespace {

// x⁻¹ mod 2^64; needs x odd. Newton's iteration doubles the number of correct
// low bits each step, starting from (3x) XOR 2, which is correct to five
// (Montgomery's observation): four steps, each on the path to the first
// product of a test.
constexpr std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  std::uint64_t inverse = (3 * x) ^ 2;
  for (int i = 0; i < 4; ++i) inverse *= 2 - x * inverse;
  return inverse;
}

// Divisibility by an odd constant p without a division (Granlund and
// Montgomery, 1994): n is a multiple of p exactly when n·p⁻¹ mod 2^64 ≤
// ⌊(2^64−1)/p⌋.
struct odd_divisor {
  std::uint64_t inverse;  // p⁻¹ mod 2^64
  std::uint64_t limit;    // ⌊(2^64−1)/p⌋
};

// Divisors are tried a group at a time, with one branch per group: which
// divisor ends the search is unpredictable, so fewer branches mean fewer
// mispredictions.
constexpr std::size_t group_size = 8;

// Whether each n below the bound is prime, by trial division at compile
// time. It gives the verdict for such n, which the divisors below cannot (a
// prime n is one of them), and the divisors themselves.
constexpr auto is_small_prime = [] {
  std::array<bool, trial_division_bound> table{};
  for (std::size_t n = 2; n < trial_division_bound; ++n) {
    table[n] = true;
    for (std::size_t d = 2; d * d <= n; ++d) {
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
  for (std::size_t p = 3; p < trial_division_bound; ++p) {
    if (is_small_prime[p]) divisors[i++] = {inverse_mod_2_64(p), UINT64_MAX / p};
  }
  return divisors;
}();

// The odd primes below the bound for n < 2^32, a whole number of groups.
constexpr std::size_t odd_divisors_below_2_32 = static_cast<std::size_t>(std::count(
    is_small_prime.begin() + 3, is_small_prime.begin() + trial_division_bound_below_2_32, true));
static_assert(odd_divisors_below_2_32 % group_size == 0);

// Whether one of the first `count` odd primes divides n.
bool has_small_odd_divisor(std::uint64_t n, std::size_t count) {
  for (std::size_t i = 0; i < count; i += group_size) {
    bool divisible = false;
    for (std::size_t j = i; j < i + group_size; ++j) {
      divisible |= n * odd_divisors[j].inverse <= odd_divisors[j].limit;
    }
    if (divisible) return true;
  }
  return false;
}

// Below 2^32. Let R = 2^64 here too: the product t of two values below 2^32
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
std::uint64_t base_2_step_below_2_32(const montgomery_below_2_32& m, std::uint64_t h,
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
bool is_base_2_strong_probable_prime_below_2_32(std::uint64_t n) {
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
constexpr int pseudoprime_hash_bits = 13;
constexpr std::size_t pseudoprime_window = 8;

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

constexpr pseudoprime_slots pseudoprime_table = [] {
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
bool is_base_2_pseudoprime(std::uint64_t n) {
  const std::uint32_t* const window = pseudoprime_table.values.data() + pseudoprime_home(n);
  bool found = false;
  for (std::size_t i = 0; i < pseudoprime_window; ++i) found |= window[i] == n;
  return found;
}

// Arithmetic modulo an odd n in Montgomery form; let R = 2^64, and let x
// stand for x·R mod n. Every value is kept below n.
struct montgomery {
  std::uint64_t n;
  std::uint64_t inverse;  // n⁻¹ mod R
  std::uint64_t one;      // R mod n
};

// The constants for n; needs n odd and above 1.
montgomery make_montgomery(std::uint64_t n) {
  return {n, inverse_mod_2_64(n), (0 - n) % n};  // (R − n) mod n = R mod n
}

// a + b mod n; needs a, b < n. In either form, as the form is linear.
std::uint64_t add(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  return a >= m.n - b ? a - (m.n - b) : a + b;
}

// a − b mod n; needs a, b < n. In either form.
std::uint64_t sub(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  return a >= b ? a - b : a - b + m.n;
}

// Montgomery's reduction: t·R⁻¹ mod n for t = high·R + low with high < n,
// given q = low·n⁻¹ mod R. Then q·n ≡ t (mod R), so t − q·n has a zero low
// half and (t − q·n)/R = high − ⌊q·n/R⌋, which lies in (−n, n). Anything to
// add to the result is added to high instead, while the products run, so
// that the chains wait for one correction, not two.
std::uint64_t reduce(const montgomery& m, std::uint64_t high, std::uint64_t q) {
  return sub(m, high, multiply(q, m.n).high);
}

// a·b·R⁻¹ − c mod n; needs a, b, c < n.
std::uint64_t mul_sub(const montgomery& m, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const wide_product t = multiply(a, b);  // t.high < n, as a·b < n²
  return reduce(m, sub(m, t.high, c), t.low * m.inverse);
}

// a·b·R⁻¹ mod n; needs a, b < n.
std::uint64_t mul(const montgomery& m, std::uint64_t a, std::uint64_t b) {
  return mul_sub(m, a, b, 0);
}

// −a mod n; needs a < n. In either form.
std::uint64_t negate(const montgomery& m, std::uint64_t a) { return a == 0 ? 0 : m.n - a; }

// a/2 mod n; needs a < n. In either form: an odd a becomes (a + n)/2,
// computed without overflowing.
std::uint64_t halve(const montgomery& m, std::uint64_t a) {
  return a % 2 == 0 ? a / 2 : a / 2 + m.n / 2 + 1;
}

// a/c mod n; needs a < n, c odd and prime to n. In either form. Of a, a + n,
// …, a + (c − 1)·n exactly one is a multiple of c, and its quotient, below n,
// is that multiple times c⁻¹ mod 2^64, even when the multiple overflows.
std::uint64_t divide_by_odd(const montgomery& m, std::uint64_t a, std::uint64_t c) {
  if (c == 1) return a;  // Q = ±1, ±2, ±4: no division
  const std::uint64_t n_mod_c = m.n % c;
  // j = −a·n⁻¹ mod c, by adding n mod c to a mod c until c divides the sum:
  // fewer than c additions of small numbers, where a remainder each would
  // cost a division.
  std::uint64_t j = 0;
  for (std::uint64_t r = a % c; r != 0; ++j) r = r >= c - n_mod_c ? r - (c - n_mod_c) : r + n_mod_c;
  return (a + j * m.n) * inverse_mod_2_64(c);
}

// |c|, which holds even for the most negative c.
std::uint64_t magnitude_of(std::int64_t c) {
  return c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
}

// a/c mod n; needs a < n, c ≠ 0 and prime to n. In either form.
std::uint64_t divide(const montgomery& m, std::uint64_t a, std::int64_t c) {
  std::uint64_t magnitude = magnitude_of(c);
  for (; magnitude % 2 == 0; magnitude /= 2) a = halve(m, a);
  a = divide_by_odd(m, a, magnitude);
  return c < 0 ? negate(m, a) : a;
}

// a when bit is 1, b when it is 0. Written for a conditional move: the bits
// of the exponents are unpredictable, so a branch on them would be
// mispredicted half the time, and masks would lengthen the chains.
std::uint64_t select(std::uint64_t bit, std::uint64_t a, std::uint64_t b) {
  return bit != 0 ? a : b;
}

// The exponents of a strong test: n ∓ 1 = d·2^s with d odd.
struct exponent {
  std::uint64_t d;
  int s;
};

exponent split_powers_of_2(std::uint64_t x) {
  const int s = std::countr_zero(x);
  return {x >> s, s};
}

// How many of the top bits of d the base-2 chain starts from.
constexpr int head_bits = 3;

// 2^t·R mod n for t the value of the top head_bits bits of d, and how many
// bits of d lie below them. It comes from R mod n by t doublings, fewer than
// 8 additions, which cost less than the squarings they save.
std::uint64_t power_of_2_for_top_bits(const montgomery& m, std::uint64_t d, int& bits_left) {
  bits_left = std::max(static_cast<int>(std::bit_width(d)) - head_bits, 0);
  std::uint64_t x = m.one;
  for (std::uint64_t t = d >> bits_left; t > 0; --t) x = add(m, x, x);
  return x;
}

// x²·2^bit: takes in the next bit of the exponent of 2. The doubling is
// made on the square before its reduction, off the chain's path: 2t =
// (2·t.high + c)·R + (2·t.low mod R), with c the top bit of t.low.
std::uint64_t base_2_step(const montgomery& m, std::uint64_t x, std::uint64_t bit) {
  const wide_product t = multiply(x, x);
  // 2·t.high + c mod n: below 2n, so one subtraction of n brings it below n,
  // the bit that leaves the word included.
  const std::uint64_t doubled = (t.high << 1) | (t.low >> 63);
  const std::uint64_t at_least_n = (t.high >> 63) | std::uint64_t{doubled >= m.n};
  const std::uint64_t high = select(bit, select(at_least_n, doubled - m.n, doubled), t.high);
  // 2·t.low·n⁻¹ ≡ t.low·(2·n⁻¹) (mod R): the shift falls on the constant.
  return reduce(m, high, t.low * (m.inverse << bit));
}

// The end of the strong test, given x = 2^d: whether x = 1 or
// x^(2^r) = −1 for some r < s.
bool ends_strong_test(const montgomery& m, std::uint64_t x, int s) {
  const std::uint64_t minus_one = m.n - m.one;
  if (x == m.one) return true;
  for (int r = 0; x != minus_one; x = mul(m, x, x)) {
    if (++r == s) return false;
  }
  return true;
}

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

// For each odd m from 5 to 63, the residues r mod m with (r/m) = −1 and
// those with (r/m) = 0, as bits of a word: the symbol by one lookup for the
// |D| nearly every n needs.
struct residues {
  std::uint64_t minus_one;
  std::uint64_t zero;
};

constexpr auto residues_by_symbol = [] {
  std::array<residues, 64> table{};
  for (std::size_t m = 5; m < table.size(); m += 2) {
    for (std::size_t r = 0; r < m; ++r) {
      const int symbol = jacobi(r, m);
      if (symbol < 0) table[m].minus_one |= std::uint64_t{1} << r;
      if (symbol == 0) table[m].zero |= std::uint64_t{1} << r;
    }
  }
  return table;
}();

// (n/m) for odd m ≥ 5.
int jacobi_of(std::uint64_t n, std::size_t m) {
  if (m >= residues_by_symbol.size()) return jacobi(n, m);
  const std::uint64_t r = std::uint64_t{1} << (n % m);
  return residues_by_symbol[m].minus_one & r ? -1 : residues_by_symbol[m].zero & r ? 0 : 1;
}

// Whether n = k² for some k.
bool is_square(std::uint64_t n) {
  // When n = k², the square root of n rounded to a double is within 2^−21
  // of k, so rounding it to the nearest integer gives k, below 2^32.
  const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)) + 0.5);
  const std::uint64_t k = std::min<std::uint64_t>(root, 0xFFFFFFFF);
  return k * k == n;
}

// Selfridge's parameter D for the strong Lucas test (method A of Baillie and
// Wagstaff, Math. Comp. 35 (1980)): the first of 5, −7, 9, −11, 13, … with
// Jacobi symbol (D/n) = −1; 0 when there is none to find (n is a square) or
// one shares a factor with n. Needs n odd and above every |D| tried.
std::int64_t selfridge_d(std::uint64_t n) {
  for (std::size_t magnitude = 5;; magnitude += 2) {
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
lucas_parameters make_lucas_parameters(const montgomery& m, std::int64_t q) {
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
  std::uint64_t root;  // V'_(k+b) for the next bit b of h: the one to square
};

// k = 0, and the top bit of h is 1.
lucas_values start_lucas_values(const lucas_parameters& c) { return {c.p, c.two, c.p}; }

// Takes in the next bit of h, from {V'_k, V'_(k+1)} to {V'_2k, V'_(2k+1)} or
// {V'_(2k+1), V'_(2k+2)}, by V'_2k = V'_k² − 2 and V'_(2k+1) = V'_k·V'_(k+1) − P'.
// The next root is V'_(2k+b+b'), for b the bit taken in and b' the one
// after it: odd exactly when they differ, which `differ` says (see
// bits_differ).
lucas_values lucas_step(const montgomery& m, const lucas_parameters& c, lucas_values x,
                        std::uint64_t differ) {
  const std::uint64_t odd = mul_sub(m, x.odd, x.even, c.p);
  const std::uint64_t even = mul_sub(m, x.root, x.root, c.two);
  return {odd, even, select(differ, odd, even)};
}

// The end of the strong Lucas test, given {V'_h, V'_(h+1)} and the last bit
// of h taken in.
bool ends_lucas_test(const montgomery& m, const lucas_parameters& c, lucas_values x,
                     std::uint64_t last_bit, int s) {
  const std::uint64_t v = select(last_bit, x.odd, x.even);  // V'_h
  const std::uint64_t w = x.odd ^ x.even ^ v;               // V'_(h+1)
  if (v == w || add(m, v, w) == 0) return true;             // U_d ≡ 0 or V_d ≡ 0
  std::uint64_t y = mul_sub(m, v, w, c.p);                  // V'_d
  for (int r = 1; r < s; ++r, y = mul_sub(m, y, y, c.two)) {
    if (y == 0) return true;
  }
  return false;
}

// Bit i of x.
std::uint64_t bit(std::uint64_t x, int i) { return (x >> i) & 1; }

// Bit j of the result is whether bits j and j − 1 of h differ (bit −1
// being 0): what lucas_step takes for bit j. Needs h below 2^63.
std::uint64_t bits_differ(std::uint64_t h) { return h ^ (h << 1); }

// How many bits the base-2 chain takes in before the Lucas chain starts,
// while D is found. Measured on random 64-bit primes and on composites that
// trial division lets through: 3 costs primes least; 6 and 10 cost them
// 5–10% more and composites no less.
constexpr int lucas_delay = 3;

// Baillie–PSW: whether n is a strong probable prime to base 2 and a strong
// Lucas probable prime with Selfridge's parameters. No composite below 2^64
// is both (Baillie, Fiori and Wagstaff, Math. Comp. 90 (2021), checked
// against Feitsma and Galway's list of every base-2 strong pseudoprime below
// 2^64). Needs n odd, above 2^32 and with no prime factor below the trial
// bound.
bool is_baillie_psw_probable_prime(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const exponent e2 = split_powers_of_2(n - 1);
  int bits_left = 0;
  std::uint64_t x = power_of_2_for_top_bits(m, e2.d, bits_left);
  int i = bits_left - 1;  // the next bit of d
  // The base-2 chain goes first, alone for a few bits, so that the search
  // for D, with its divisions and branches, runs beside it instead of
  // before both chains.
  for (const int end = std::max(i - lucas_delay, -1); i > end; --i) {
    x = base_2_step(m, x, bit(e2.d, i));
  }
  const std::int64_t d = selfridge_d(n);
  if (d == 0) return false;
  // Q is divided by below, so it must be prime to n. Its prime factors are
  // below the trial bound, and so not factors of n, while |D| < 4·bound; a
  // larger D, if one is ever met, is checked. A common factor, below n,
  // makes n composite.
  const std::int64_t q = (1 - d) / 4;
  if (magnitude_of(q) >= trial_division_bound && std::gcd(n, magnitude_of(q)) != 1) return false;
  const exponent el = split_powers_of_2(n + 1);
  const std::uint64_t h = el.d / 2;
  const lucas_parameters c = make_lucas_parameters(m, q);
  lucas_values y = start_lucas_values(c);
  const std::uint64_t differ = bits_differ(h);
  int j = static_cast<int>(std::bit_width(h)) - 1;  // the next bit of h
  // The chains are independent, so the processor runs them side by side:
  // the second costs little more than its products.
  for (; i >= 0 && j >= 0; --i, --j) {
    x = base_2_step(m, x, bit(e2.d, i));
    y = lucas_step(m, c, y, bit(differ, j));
  }
  for (; i >= 0; --i) x = base_2_step(m, x, bit(e2.d, i));
  // Nearly every composite ends here, without the rest of the Lucas chain.
  if (!ends_strong_test(m, x, e2.s)) return false;
  for (; j >= 0; --j) y = lucas_step(m, c, y, bit(differ, j));
  return ends_lucas_test(m, c, y, h & 1, el.s);
}

}  // namespace

bool is_prime(std::uint64_t n) {
  // The index fits any size_t: it is below the bound.
  if (n < trial_division_bound) return is_small_prime[static_cast<std::size_t>(n)];
  if (n % 2 == 0) return false;
  if (n < std::uint64_t{1} << 32) {
    if (has_small_odd_divisor(n, odd_divisors_below_2_32)) return false;
    return is_base_2_strong_probable_prime_below_2_32(n) && !is_base_2_pseudoprime(n);
  }
  if (has_small_odd_divisor(n, odd_divisors.size())) return false;
  return is_baillie_psw_probable_prime(n);
}

bool is_strong_lucas_probable_prime(std::uint64_t n) {
  const std::int64_t d = selfridge_d(n);
  const std::int64_t q = (1 - d) / 4;
  // Past trial division Q is prime to n; here it need not be.
  if (d == 0 || std::gcd(n, magnitude_of(q)) != 1) return false;
  const montgomery m = make_montgomery(n);
  const exponent e = split_powers_of_2(n + 1);
  const std::uint64_t h = e.d / 2;
  const lucas_parameters c = make_lucas_parameters(m, q);
  lucas_values y = start_lucas_values(c);
  const std::uint64_t differ = bits_differ(h);
  for (int i = static_cast<int>(std::bit_width(h)) - 1; i >= 0; --i) {
    y = lucas_step(m, c, y, bit(differ, i));
  }
  return ends_lucas_test(m, c, y, h & 1, e.s);
}

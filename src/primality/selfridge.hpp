// Selfridge's parameter D for the strong Lucas test: the Jacobi symbol, and
// the search for the first D with (D/n) = −1.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "contract/precondition.hpp"

namespace primality {

// (a/m) for odd m and any a: the Jacobi symbol, by quadratic reciprocity.
constexpr int jacobi(std::uint64_t a, std::uint64_t m) {
  PIERWSZA_PRECONDITION(m % 2 == 1);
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

// (n/m) for odd m ≥ 5. Where m is a constant, n mod m is a product and a
// shift, about a quarter of the time of a division.
inline int jacobi_of(std::uint64_t n, std::uint64_t m) {
  PIERWSZA_PRECONDITION(m % 2 == 1 && m >= 5);
  if (m >= residues_by_symbol.size()) return jacobi(n, m);
  const std::uint64_t r = std::uint64_t{1} << (n % m);
  const residues& table = residues_by_symbol[static_cast<std::size_t>(m)];
  return (table.minus_one & r) != 0 ? -1 : (table.zero & r) != 0 ? 0 : 1;
}

// What Selfridge's search makes of |D| = magnitude, odd, from 5 and below
// odd n: D itself when (D/n) = −1, 0 when the symbol is 0 (D shares a
// factor with n, which is then composite), and none when it is 1, to go on.
// Every such D is 1 mod 4, so reciprocity gives (D/n) = (n/|D|).
inline std::optional<std::int64_t> selfridge_verdict(std::uint64_t n, std::uint64_t magnitude) {
  PIERWSZA_PRECONDITION(n % 2 == 1 && magnitude < n);
  const int symbol = jacobi_of(n, magnitude);
  if (symbol > 0) return std::nullopt;
  const auto d = static_cast<std::int64_t>(magnitude);
  return symbol == 0 ? 0 : magnitude % 4 == 1 ? d : -d;
}

// Selfridge's parameter D for the strong Lucas test (method A of Baillie and
// Wagstaff, Math. Comp. 35 (1980)): the first of 5, −7, 9, −11, 13, … with
// Jacobi symbol (D/n) = −1; 0 when there is none to find (n is a square) or
// one shares a factor with n. For odd n above every |D| tried.
//
// Q = (1 − D)/4, which the Lucas test divides by, is then prime to n: each
// odd prime factor p of Q is below |D|, so the search met p (9 for p = 3)
// as an |D| before, and would have stopped there with 0 had p divided n.
//
// The steps before the chains branch on n: this search and the division by
// Q. Branch-free forms (the first eight symbols at once; the divisions by 3
// and by 5 made for every n and chosen by masks) measured slower on every
// set of 64-bit values, random ones included: half of all n stop at D = 5,
// and Q = −1, 2 or ±4 needs no division.
inline std::int64_t selfridge_d(std::uint64_t n) {
  // The first five |D|, each with a constant divisor. They settle about 15
  // n in 16: (n/9) is never −1, and each of the others is for half of all n.
  const std::optional<std::int64_t> first = [n]<std::uint64_t... magnitude>(
      std::integer_sequence<std::uint64_t, magnitude...>) {
    std::optional<std::int64_t> d;
    static_cast<void>(((d = selfridge_verdict(n, magnitude)) || ...));
    return d;
  }
  (std::integer_sequence<std::uint64_t, 5, 7, 9, 11, 13>{});
  if (first) return *first;
  // A square has (D/n) = 1 for every D prime to it: the search would not
  // end.
  if (is_square(n)) return 0;
  for (std::uint64_t magnitude = 15;; magnitude += 2) {
    if (const std::optional<std::int64_t> d = selfridge_verdict(n, magnitude)) return *d;
  }
}

}  // namespace primality

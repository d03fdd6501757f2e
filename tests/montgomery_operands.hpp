// Operands at the edges of Montgomery arithmetic modulo n, and the residue
// that a signed value stands for, worked out without the arithmetic under
// test: shared by the tests of the arithmetic and of the chains built on it.
#pragma once

#include <cstdint>
#include <vector>

#include "primality/montgomery.hpp"

// Odd moduli: the largest prime below 2^64, an odd composite just above
// 2^63 and one just below, and the smallest odd n above 2^32.
inline constexpr std::uint64_t edge_moduli[] = {18446744073709551557u, (1ull << 63) + 3,
                                                (1ull << 63) - 1, (1ull << 32) + 1};

// The residue mod n of the integer x stands for: word, or word − 2^64.
inline std::uint64_t residue(primality::signed_value x, std::uint64_t n) {
  const std::uint64_t r = x.word % n;
  if (x.negative == 0) return r;
  const std::uint64_t r_mod_n = (0 - n) % n;  // 2^64 mod n
  return r >= r_mod_n ? r - r_mod_n : r + (n - r_mod_n);
}

// Every form of the values near 0, n/2 and n: v itself, v − n (as a
// negative value, for v > 0), and n, which stands for 0.
inline std::vector<primality::signed_value> signed_operands(std::uint64_t n) {
  std::vector<primality::signed_value> forms{{n, 0}};
  for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, n / 2,
                                n / 2 + 1, n - 2, n - 1, n / 3 + 12345}) {
    forms.push_back({v, 0});
    if (v != 0) forms.push_back({v - n, ~std::uint64_t{0}});  // v − n mod 2^64
  }
  return forms;
}

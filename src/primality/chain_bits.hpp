// How the chains of products read their exponents: n ∓ 1 = d·2^s, and the
// bits of d from the top of a word.
#pragma once

#include <bit>
#include <cstdint>

#include "contract/precondition.hpp"

namespace primality {

// The chains read the bits of their exponents from the top of a word that
// moves left a bit a step: no index, and the top bit is the sign. Random
// input makes those bits unpredictable, so the chains take them in by
// masks and conditional moves, never by branches.

// All ones when the top bit of word is 1, else 0.
inline std::uint64_t top_mask(std::uint64_t word) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(word) >> 63);
}

// The `count` low bits of x at the top of a word, for count from 1 to 64.
inline std::uint64_t at_top(std::uint64_t x, int count) {
  PIERWSZA_PRECONDITION(count >= 1 && count <= 64);
  return x << (64 - count);
}

// The exponents of a strong test: n ∓ 1 = d·2^s with d odd.
struct exponent {
  std::uint64_t d;
  int s;
};

// x = d·2^s, for x above 0.
inline exponent split_powers_of_2(std::uint64_t x) {
  PIERWSZA_PRECONDITION(x > 0);
  const int s = std::countr_zero(x);
  return {x >> s, s};
}

}  // namespace primality

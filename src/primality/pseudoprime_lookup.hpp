// The look-up among the base-2 strong pseudoprimes below 2^32 that trial
// division leaves: a hashed table of them, searched without a branch.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/base_2_pseudoprimes.hpp"

namespace primality {

// The base-2 strong pseudoprimes of the table, placed by a hash of their
// value into slots where a look-up compares n with a fixed window of slots,
// with no branch: random input would mispredict a search that stops early.
// Each value sits in the first free slot from its home, which the build
// checks lies within the window. More hash bits allow a smaller window in
// a larger table (bench/TUNING.md).
inline constexpr int pseudoprime_hash_bits = 13;
inline constexpr std::size_t pseudoprime_window = 8;

// The home slot of n, by Fibonacci hashing: the top bits of n times 2^32
// divided by the golden ratio.
constexpr std::size_t pseudoprime_home(std::uint32_t n) {
  return (n * std::uint32_t{0x9E37'79B1}) >> (32 - pseudoprime_hash_bits);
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
// The window of the last home slot, 2^hash_bits − 1, ends in the table too.
static_assert((std::size_t{1} << pseudoprime_hash_bits) - 1 + pseudoprime_window <=
              pseudoprime_table.values.size());

// Whether odd n is one of base_2_pseudoprimes: 0, which marks a free slot,
// would be found.
inline bool is_base_2_pseudoprime(std::uint32_t n) {
  PIERWSZA_PRECONDITION(n % 2 == 1);
  const std::uint32_t* const window = pseudoprime_table.values.data() + pseudoprime_home(n);
  bool found = false;
  for (std::size_t i = 0; i < pseudoprime_window; ++i) found |= window[i] == n;
  return found;
}

}  // namespace primality

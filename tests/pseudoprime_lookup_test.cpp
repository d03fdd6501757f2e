// The hashed look-up among the base-2 strong pseudoprimes below 2^32: every
// slot of its table, every value it must find, and the values beside them.
#include "primality/pseudoprime_lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

#include "preconditions.hpp"
#include "primality/base_2_pseudoprimes.hpp"

namespace {

using primality::base_2_pseudoprimes;

bool in_list(std::uint32_t n) {
  return std::binary_search(base_2_pseudoprimes.begin(), base_2_pseudoprimes.end(), n);
}

// Each slot is free or holds a value of the list within the window of its
// home slot, and each value of the list has exactly one slot.
TEST(pseudoprime_lookup, every_slot_holds_a_value_within_its_window) {
  const auto& slots = primality::pseudoprime_table.values;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::uint32_t p = slots[i];
    if (p == 0) continue;
    ++taken;
    EXPECT_TRUE(in_list(p)) << "slot " << i << ": " << p;
    const std::size_t home = primality::pseudoprime_home(p);
    EXPECT_TRUE(home <= i && i < home + primality::pseudoprime_window) << "slot " << i << ": " << p;
  }
  EXPECT_EQ(taken, base_2_pseudoprimes.size());
}

// Every value of the list is found; its odd neighbours and random odd
// values are found exactly when listed.
TEST(pseudoprime_lookup, finds_the_listed_values_only) {
  for (const std::uint32_t p : base_2_pseudoprimes) {
    EXPECT_TRUE(primality::is_base_2_pseudoprime(p)) << p;
    for (const std::uint32_t n : {p - 2, p + 2}) {
      EXPECT_EQ(primality::is_base_2_pseudoprime(n), in_list(n)) << n;
    }
  }
  std::mt19937 gen(5);
  for (int k = 0; k < 1'000'000; ++k) {
    const std::uint32_t n = static_cast<std::uint32_t>(gen()) | 1;
    ASSERT_EQ(primality::is_base_2_pseudoprime(n), in_list(n)) << n;
  }
}

// 0, which marks a free slot, would be found: only odd n are asked.
TEST(pseudoprime_lookup, preconditions) {
  expect_each_stops({
      {[] { primality::is_base_2_pseudoprime(0); }, "is_base_2_pseudoprime", "n % 2 == 1"},
  });
}

}  // namespace

// The inverse of an odd word modulo 2^64.
#include "primality/inverse.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "preconditions.hpp"

namespace {

TEST(inverse, times_x_gives_1) {
  const std::uint64_t edges[] = {1,
                                 3,
                                 5,
                                 0xFFFF'FFFF,
                                 (1ull << 32) + 1,
                                 (1ull << 63) - 1,
                                 (1ull << 63) + 1,
                                 UINT64_MAX,
                                 18446744073709551557u};
  for (const std::uint64_t x : edges) {
    // Unsigned multiplication wraps modulo 2^64, so a product of 1 is the definition itself: 3 ·
    // 0xAAAA'AAAA'AAAA'AAAB is 2^65 + 1, which wraps to 1.
    EXPECT_EQ(x * primality::inverse_mod_2_64(x), 1u) << x;
  }
  std::mt19937_64 gen(3);
  for (int k = 0; k < 100'000; ++k) {
    // The shift of 0 to 63 leaves 64 down to 1 bits; setting the lowest bit keeps x odd, as the
    // precondition demands, and turns a 0 into 1.
    const std::uint64_t x = (gen() >> (gen() % 64)) | 1;  // every bit length
    // Stops at the first failure, so a broken inverse does not print 100,000 messages.
    ASSERT_EQ(x * primality::inverse_mod_2_64(x), 1u) << x;
  }
}

TEST(inverse, preconditions) {
  // An even word has no inverse, since its every product stays even and cannot be 1.
  expect_each_stops({
      {[] { primality::inverse_mod_2_64(2); }, "inverse_mod_2_64", "x % 2 == 1"},
  });
}

}  // namespace

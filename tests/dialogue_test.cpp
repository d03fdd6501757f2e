// The answer sentence, for numbers of every length.
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string answered(std::uint64_t n, bool is) {
  console::output out;
  answer(out, n, is);
  return {out.buffer.data(), out.size};
}

// Every digit count from 1 to 20 at both of its ends, and the powers of two
// around them, where a count taken from the bit length could be off by one.
std::vector<std::uint64_t> numbers_at_digit_and_bit_boundaries() {
  std::vector<std::uint64_t> numbers = {0, UINT64_MAX};
  for (std::uint64_t power = 1;; power *= 10) {  // up to 10^19
    numbers.insert(numbers.end(), {power - 1, power, power + 1});
    if (power > UINT64_MAX / 10) break;
  }
  for (int bits = 1; bits < 64; ++bits) {
    const std::uint64_t power = std::uint64_t{1} << bits;
    numbers.insert(numbers.end(), {power - 1, power, power + 1});
  }
  return numbers;
}

TEST(answer, writes_the_number_in_decimal_and_the_verdict) {
  for (const std::uint64_t n : numbers_at_digit_and_bit_boundaries()) {
    EXPECT_EQ(answered(n, true), std::to_string(n) + " jest liczb\u0105 pierwsz\u0105.\n") << n;
    EXPECT_EQ(answered(n, false), std::to_string(n) + " nie jest liczb\u0105 pierwsz\u0105.\n")
        << n;
  }
}

// The number is written a piece of four digits at a time, each piece by two
// entries of a table of digit pairs: every value of a piece in every place
// uses every entry of the table in every place.
TEST(answer, writes_every_four_digits_in_every_place) {
  for (std::uint64_t place = 1; place <= 10'000'000'000'000'000; place *= 10'000) {
    for (std::uint64_t v = 0; v < 10'000 && v <= UINT64_MAX / place; ++v) {
      const std::uint64_t n = v * place;
      ASSERT_EQ(answered(n, true), std::to_string(n) + " jest liczb\u0105 pierwsz\u0105.\n") << n;
    }
  }
}

}  // namespace

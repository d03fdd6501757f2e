// The full 64×64-bit product, and the high word of the signed one, in the
// form the build uses and in the portable form, against a slow product by
// 16-bit digits.
#include "primality/wide_product.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace {

using primality::multiply;
using primality::multiply_high_signed;
using primality::multiply_high_signed_portable;
using primality::multiply_portable;
using primality::wide_product;

// a·b by schoolbook multiplication of 16-bit digits, each partial sum far
// below 2^64: shares no code, and no way of carrying, with the forms under
// test.
wide_product multiply_by_digits(std::uint64_t a, std::uint64_t b) {
  std::array<std::uint64_t, 8> digits{};  // of the product, least significant first
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digits[i + j] += ((a >> (16 * i)) & 0xFFFF) * ((b >> (16 * j)) & 0xFFFF);
    }
  }
  for (std::size_t k = 0; k + 1 < digits.size(); ++k) {
    digits[k + 1] += digits[k] >> 16;
    digits[k] &= 0xFFFF;
  }
  wide_product p{0, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    p.low |= digits[k] << (16 * k);
    p.high |= digits[k + 4] << (16 * k);
  }
  return p;
}

void expect_product(std::uint64_t a, std::uint64_t b) {
  const wide_product expected = multiply_by_digits(a, b);
  for (const wide_product p : {multiply(a, b), multiply_portable(a, b)}) {
    EXPECT_EQ(p.high, expected.high) << a << " * " << b;
    EXPECT_EQ(p.low, expected.low) << a << " * " << b;
  }
}

// ⌊a·b/2^64⌋ for signed a and b: the product of their magnitudes by digits,
// negated as a 128-bit value when the signs differ.
std::int64_t multiply_high_signed_by_digits(std::int64_t a, std::int64_t b) {
  const auto magnitude = [](std::int64_t x) {
    return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  };
  wide_product p = multiply_by_digits(magnitude(a), magnitude(b));
  if ((a < 0) != (b < 0)) {  // −p = (NOT p) + 1
    p.low = ~p.low + 1;
    p.high = ~p.high + (p.low == 0 ? 1 : 0);
  }
  return static_cast<std::int64_t>(p.high);
}

void expect_signed_high(std::int64_t a, std::int64_t b) {
  const std::int64_t expected = multiply_high_signed_by_digits(a, b);
  EXPECT_EQ(multiply_high_signed(a, b), expected) << a << " * " << b;
  EXPECT_EQ(multiply_high_signed_portable(a, b), expected) << a << " * " << b;
}

TEST(wide_product, edge_operands) {
  // Where carries out of the halves and out of the middle sum happen, or
  // just fail to.
  const std::uint64_t operands[] = {
      0,
      1,
      2,
      0xFFFF'FFFF,
      0x1'0000'0000,
      0x1'0000'0001,
      1ull << 63,
      (1ull << 63) - 1,
      (1ull << 63) + 1,
      UINT64_MAX / 3,
      UINT64_MAX - 1,
      UINT64_MAX,
      0xFFFF'FFFF'0000'0000,
      0x8000'0000'8000'0000,
      18446744073709551557u,
  };
  for (const std::uint64_t a : operands) {
    for (const std::uint64_t b : operands) {
      expect_product(a, b);
      // The same words read as signed: both signs, the most negative word
      // and −1 among them.
      expect_signed_high(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    }
  }
  EXPECT_EQ(multiply(UINT64_MAX, UINT64_MAX).high, UINT64_MAX - 1);
  EXPECT_EQ(multiply(UINT64_MAX, UINT64_MAX).low, 1u);
}

TEST(wide_product, random_operands_of_every_size) {
  std::mt19937_64 gen(15);
  for (int k = 0; k < 100'000; ++k) {
    // Shifts give every bit length, so both short and full halves occur.
    const std::uint64_t a = gen() >> (gen() % 64), b = gen() >> (gen() % 64);
    expect_product(a, b);
    expect_signed_high(static_cast<std::int64_t>(a), -static_cast<std::int64_t>(b >> 1));
  }
}

#ifdef PIERWSZA_HAVE_WIDE_REMAINDER
// (high·2^64 + low) mod n by one bit at a time, keeping the remainder below
// n without a wider word.
std::uint64_t remainder_by_bits(std::uint64_t high, std::uint64_t low, std::uint64_t n) {
  std::uint64_t r = high % n;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = r >> 63;  // 2r ≥ 2^64 > n
    r <<= 1;
    r |= (low >> bit) & 1;
    if (carry || r >= n) r -= n;
  }
  return r;
}

TEST(wide_product, wide_remainder_against_bits) {
  // Dividends just below n·2^64, the most a quotient of 64 bits allows, and
  // the powers of 2 that the base-2 chain starts from.
  const std::uint64_t moduli[] = {3, (1ull << 32) + 1, (1ull << 63) + 1, 18446744073709551557u,
                                  UINT64_MAX};
  for (const std::uint64_t n : moduli) {
    for (const std::uint64_t high : {std::uint64_t{0}, std::uint64_t{1}, n / 2, n - 1}) {
      for (const std::uint64_t low : {std::uint64_t{0}, std::uint64_t{1}, UINT64_MAX}) {
        EXPECT_EQ(primality::wide_remainder(high, low, n), remainder_by_bits(high, low, n))
            << high << ":" << low << " mod " << n;
      }
    }
    for (int t = 0; t < 32 && (std::uint64_t{1} << t) < n; ++t) {
      EXPECT_EQ(primality::wide_remainder(std::uint64_t{1} << t, 0, n),
                remainder_by_bits(std::uint64_t{1} << t, 0, n))
          << "2^" << 64 + t << " mod " << n;
    }
  }
}
#endif

}  // namespace

// The full product of two 64-bit values, the one operation of the primality
// test that standard C++ has no type for, and the high word of a signed one.
// Each compiler gets its fastest exact form; every other target, and any
// build with PIERWSZA_PORTABLE_ARITHMETIC defined, gets the portable one.
#pragma once

#include <cstdint>

#include "contract/precondition.hpp"

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_ARM64))
#include <intrin.h>
#endif

namespace primality {

// a·b = high·2^64 + low.
struct wide_product {
  std::uint64_t high;
  std::uint64_t low;
};

// a·b from the four products of 32-bit halves, in plain 64-bit arithmetic.
constexpr wide_product multiply_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low_32 = 0xFFFF'FFFF;
  const std::uint64_t a0 = a & low_32, a1 = a >> 32;
  const std::uint64_t b0 = b & low_32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The sum of the three terms of weight 2^32: below 3·2^32, so it cannot
  // overflow, and its high half is the carry into the upper word.
  const std::uint64_t middle = (p00 >> 32) + (p01 & low_32) + (p10 & low_32);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & low_32)};
}

// The high word of the signed product a·b, ⌊a·b/2^64⌋, from the unsigned
// one: as a negative word's unsigned value is 2^64 more than its own, the
// high word loses b where a is negative and a where b is.
constexpr std::int64_t multiply_high_signed_portable(std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  std::uint64_t high = multiply_portable(ua, ub).high;
  if (a < 0) high -= ub;
  if (b < 0) high -= ua;
  return static_cast<std::int64_t>(high);
}

// a·b, by the compiler's own 128-bit product where it has one.
inline wide_product multiply(std::uint64_t a, std::uint64_t b) {
#if defined(PIERWSZA_PORTABLE_ARITHMETIC)
  return multiply_portable(a, b);
#elif defined(__SIZEOF_INT128__)
  __extension__ using uint128 = unsigned __int128;
  const uint128 t = uint128{a} * b;
  return {static_cast<std::uint64_t>(t >> 64), static_cast<std::uint64_t>(t)};
#elif defined(_MSC_VER) && defined(_M_X64)
  std::uint64_t high = 0;
  const std::uint64_t low = _umul128(a, b, &high);
  return {high, low};
#elif defined(_MSC_VER) && defined(_M_ARM64)
  return {__umulh(a, b), a * b};
#else
  return multiply_portable(a, b);
#endif
}

// ⌊a·b/2^64⌋ for signed a and b, by the compiler's own product where it has
// one (x86-64: one signed multiplication, where the unsigned high word needs
// a correction after it).
inline std::int64_t multiply_high_signed(std::int64_t a, std::int64_t b) {
#if defined(PIERWSZA_PORTABLE_ARITHMETIC)
  return multiply_high_signed_portable(a, b);
#elif defined(__SIZEOF_INT128__)
  __extension__ using int128 = __int128;
  return static_cast<std::int64_t>((int128{a} * b) >> 64);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
  return __mulh(a, b);
#else
  return multiply_high_signed_portable(a, b);
#endif
}

// (high·2^64 + low) mod n in one instruction, where the processor has a
// division of 128 bits by 64 and an asm statement can name it: x86-64 under
// GCC and clang. For high < n, so that the quotient fits in 64 bits: a
// larger one would stop the processor.
#if !defined(PIERWSZA_PORTABLE_ARITHMETIC) && defined(__GNUC__) && defined(__x86_64__)
#define PIERWSZA_HAVE_WIDE_REMAINDER 1
inline std::uint64_t wide_remainder(std::uint64_t high, std::uint64_t low, std::uint64_t n) {
  PIERWSZA_PRECONDITION(high < n);
  std::uint64_t quotient = 0, remainder = 0;
  asm("divq %[n]" : "=a"(quotient), "=d"(remainder) : "0"(low), "1"(high), [n] "r"(n) : "cc");
  return remainder;
}
#endif

}  // namespace primality

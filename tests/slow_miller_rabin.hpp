// A slow reference for the primality test beyond the reach of trial
// division: the strong test by plain remainders, and seven bases that
// decide every n below 2^64 with it. It shares no code with the test under
// check, and needs no type wider than 64 bits on any target. Shared by the
// tests and the fuzz target.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// a + b mod n, for a, b < n.
inline std::uint64_t add_mod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  return a >= n - b ? a - (n - b) : a + b;
}

// a·b mod n, by doubling and adding, for a, b < n.
inline std::uint64_t multiply_mod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  std::uint64_t product = 0;
  for (; b != 0; b /= 2, a = add_mod(a, a, n)) {
    if (b % 2 == 1) product = add_mod(product, a, n);
  }
  return product;
}

// Whether odd n > 2 is a strong probable prime to base a.
inline bool is_strong_probable_prime(std::uint64_t n, std::uint64_t a) {
  if (a % n == 0) return true;
  std::uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  std::uint64_t x = 1;
  for (std::uint64_t b = a % n, e = d; e != 0; e /= 2, b = multiply_mod(b, b, n)) {
    if (e % 2 == 1) x = multiply_mod(x, b, n);
  }
  if (x == 1) return true;
  for (int r = 0; r < s; ++r, x = multiply_mod(x, x, n)) {
    if (x == n - 1) return true;
  }
  return false;
}

// J. Sinclair (2011): no composite n < 2^64 is a strong probable prime to
// all of these bases, checked against Feitsma and Galway's list of base-2
// strong pseudoprimes below 2^64.
inline bool is_prime_by_seven_bases(std::uint64_t n) {
  if (n < 2 || n % 2 == 0) return n == 2;
  constexpr std::array<std::uint64_t, 7> bases = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};
  return std::all_of(bases.begin(), bases.end(),
                     [n](std::uint64_t a) { return is_strong_probable_prime(n, a); });
}

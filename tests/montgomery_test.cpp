// The chains' arithmetic on values that keep their sign, against residues
// computed by doubling and adding: for moduli at the edges of their range,
// every operand near 0, n/2 and n in both of its forms, and the value n
// itself, which a product of 0 can leave. And the Lucas chain's steps with
// signed values against its steps with corrected ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "primality/base_2_chain.hpp"
#include "primality/lucas_chain.hpp"

namespace {

using primality::montgomery;
using primality::signed_value;

// a + b mod n; needs a, b < n.
std::uint64_t add_slowly(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  return a >= n - b ? a - (n - b) : a + b;
}

// a·b mod n by doubling and adding, one bit of b at a time: no product
// wider than a word, and no Montgomery form.
std::uint64_t multiply_slowly(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  std::uint64_t product = 0;
  a %= n;
  for (int bit = 63; bit >= 0; --bit) {
    product = add_slowly(product, product, n);
    if ((b >> bit) & 1) product = add_slowly(product, a, n);
  }
  return product;
}

// The residue mod n of the integer x stands for: word, or word − 2^64.
std::uint64_t residue(signed_value x, std::uint64_t n) {
  const std::uint64_t r = x.word % n;
  if (x.negative == 0) return r;
  const std::uint64_t r_mod_n = (0 - n) % n;  // 2^64 mod n
  return r >= r_mod_n ? r - r_mod_n : r + (n - r_mod_n);
}

// The integer x stands for lies in (−n, n] exactly when its word is at
// most n, or, when it is negative, above 2^64 − n.
bool in_range(signed_value x, std::uint64_t n) {
  if (x.negative == 0) return x.word <= n;
  return x.negative == ~std::uint64_t{0} && x.word > 0 - n;
}

// Every form of the values near 0, n/2 and n: v itself, v − n (as a
// negative value, for v > 0), and n, which stands for 0.
std::vector<signed_value> operands(std::uint64_t n) {
  std::vector<signed_value> forms{{n, 0}};
  for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, n / 2,
                                n / 2 + 1, n - 2, n - 1, n / 3 + 12345}) {
    forms.push_back({v, 0});
    if (v != 0) forms.push_back({v - n, ~std::uint64_t{0}});  // v − n mod 2^64
  }
  return forms;
}

// Odd moduli: the largest prime below 2^64, an odd composite just above
// 2^63 and one just below, and the smallest odd n above 2^32.
constexpr std::uint64_t moduli[] = {18446744073709551557u, (1ull << 63) + 3, (1ull << 63) - 1,
                                    (1ull << 32) + 1};

TEST(montgomery, signed_products_match_residues_and_stay_in_range) {
  for (const std::uint64_t n : moduli) {
    const montgomery m = primality::make_montgomery(n);
    // R·x·R⁻¹ = x: results are compared after multiplying back by R mod n.
    for (const signed_value a : operands(n)) {
      for (const signed_value b : operands(n)) {
        for (const std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, m.one, n - 1}) {
          const signed_value r = primality::mul_sub_signed(m, a, b, c);
          ASSERT_TRUE(in_range(r, n)) << n << ": " << a.word << " " << b.word << " " << c;
          EXPECT_EQ(primality::settle(m, r), residue(r, n)) << n << ": " << r.word;
          // r·R ≡ a·b − c·R (mod n)
          const std::uint64_t left = multiply_slowly(residue(r, n), m.one, n);
          const std::uint64_t ab = multiply_slowly(residue(a, n), residue(b, n), n);
          const std::uint64_t cr = multiply_slowly(c, m.one, n);
          ASSERT_EQ(left, ab >= cr ? ab - cr : ab + (n - cr))
              << n << ": " << a.word << (a.negative ? "−" : "+") << " " << b.word
              << (b.negative ? "−" : "+") << " " << c;
        }
      }
    }
  }
}

TEST(montgomery, base_2_steps_from_signed_values) {
  for (const std::uint64_t n : moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (const signed_value x : operands(n)) {
      if (x.negative == 0 && x.word == n) continue;  // the base-2 chain never holds n
      // The square's high half is below n, which its reduction needs.
      EXPECT_LT(primality::square(x).high, n) << n << ": " << x.word;
      for (const std::uint64_t mask : {std::uint64_t{0}, ~std::uint64_t{0}}) {
        const signed_value y = primality::base_2_step(m, x, mask);
        ASSERT_TRUE(in_range(y, n) && !(y.negative == 0 && y.word == n)) << n << ": " << x.word;
        // y·R ≡ x²·2^bit (mod n)
        const std::uint64_t v = residue(x, n);
        const std::uint64_t square = multiply_slowly(v, v, n);
        EXPECT_EQ(multiply_slowly(residue(y, n), m.one, n),
                  mask != 0 ? add_slowly(square, square, n) : square)
            << n << ": " << x.word << (x.negative ? "−" : "+") << " mask " << mask;
        EXPECT_EQ(primality::settle(m, y), residue(y, n)) << n << ": " << y.word;
      }
    }
  }
}

// The Lucas chain as it runs alone, with signed values, against its steps
// with every value corrected: for several Q, bits that stay, alternate and
// run at random, and pairs that start at the edges of the range.
TEST(montgomery, signed_lucas_steps_match_corrected_ones) {
  for (const std::uint64_t n : moduli) {
    const montgomery m = primality::make_montgomery(n);
    for (const std::int64_t q : {-1, 2, -3, 5}) {  // each prime to every modulus here
      const primality::lucas_parameters lucas = primality::make_lucas_parameters(m, q);
      for (const primality::lucas_values start :
           {primality::start_lucas_values(lucas), primality::lucas_values{0, n - 1},
            primality::lucas_values{n - 1, n - 1}, primality::lucas_values{1, n / 2}}) {
        for (const std::uint64_t differ :
             {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{0xAAAA'AAAA'AAAA'AAAA},
              std::uint64_t{0xD2B7'4407'B1CE'6E93}}) {
          primality::lucas_values expected = start;
          for (int k = 0; k < 64; ++k)
            expected = primality::lucas_step(m, lucas, expected, differ << k);
          const primality::lucas_values got = primality::lucas_steps(m, lucas, start, differ, 64);
          EXPECT_EQ(got.odd_term, expected.odd_term) << n << " Q " << q << " bits " << differ;
          EXPECT_EQ(got.even_term, expected.even_term) << n << " Q " << q << " bits " << differ;
        }
      }
    }
  }
}

}  // namespace

// Writes src/primality/base_2_pseudoprimes.hpp: every base-2 strong
// pseudoprime below 2^32 with no prime factor below the trial-division bound
// for such n. Run it after the build, from the top of the tree:
//   build/tools/base_2_pseudoprimes > src/primality/base_2_pseudoprimes.hpp
// It shares no arithmetic with is_prime; tools/verify_below_2_32 then proves
// the whole test below 2^32, table included.
//
// Every composite n < 2^32 has a prime factor p < 2^16, and when 2^(n−1) ≡ 1
// (mod n), which every strong pseudoprime satisfies, the order of 2 modulo p
// divides n − 1. So n ≡ 0 (mod p) and n ≡ 1 (mod ord_p(2)), and as ord_p(2)
// divides p − 1 these say n ≡ p (mod p·ord_p(2)). Taking p from the bound up
// and n over that progression finds every such pseudoprime among a few
// million candidates, instead of testing two billion odd numbers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "primality/trial_division.hpp"

namespace {

constexpr std::uint64_t limit = std::uint64_t{1} << 32;

bool is_prime_by_trial_division(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The order of 2 modulo the odd prime p.
std::uint64_t order_of_2(std::uint64_t p) {
  std::uint64_t order = 1;
  for (std::uint64_t x = 2 % p; x != 1; x = x * 2 % p) ++order;
  return order;
}

bool has_factor_below(std::uint64_t bound, std::uint64_t n) {
  for (std::uint64_t d = 2; d < bound; ++d) {
    if (n % d == 0) return true;
  }
  return false;
}

// Whether odd n < 2^32 is a strong probable prime to base 2, by plain
// remainders: every product of two values below n fits in 64 bits.
bool is_base_2_strong_probable_prime(std::uint64_t n) {
  std::uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  std::uint64_t x = 1;
  for (std::uint64_t b = 2, e = d; e != 0; e /= 2, b = b * b % n) {
    if (e % 2 == 1) x = x * b % n;
  }
  if (x == 1 || x == n - 1) return true;
  for (int r = 1; r < s; ++r) {
    x = x * x % n;
    if (x == n - 1) return true;
  }
  return false;
}

}  // namespace

int main() {
  const std::uint64_t bound = primality::trial_division_bound_below_2_32;
  std::vector<std::uint64_t> found;
  for (std::uint64_t p = bound; p < (std::uint64_t{1} << 16); ++p) {
    if (!is_prime_by_trial_division(p)) continue;
    const std::uint64_t step = p * order_of_2(p);
    for (std::uint64_t n = p + step; n < limit; n += step) {
      if (!has_factor_below(bound, n) && is_base_2_strong_probable_prime(n)) found.push_back(n);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  std::printf(
      "// The base-2 strong pseudoprimes below 2^32 with no prime factor below\n"
      "// trial_division_bound_below_2_32 (%llu), in increasing order. Made by\n"
      "// tools/base_2_pseudoprimes.cpp: edit that, not this.\n"
      "#pragma once\n\n"
      "#include <array>\n"
      "#include <cstdint>\n\n"
      "namespace primality {\n\n"
      "inline constexpr std::array<std::uint32_t, %zu> base_2_pseudoprimes = {\n",
      static_cast<unsigned long long>(bound), found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::printf("%s%llu,%s", i % 6 == 0 ? "    " : " ", static_cast<unsigned long long>(found[i]),
                i % 6 == 5 || i + 1 == found.size() ? "\n" : "");
  }
  std::printf("};\n\n}  // namespace primality\n");
  std::fprintf(stderr,
               "%zu base-2 strong pseudoprimes below 2^32 with no prime factor below %llu\n",
               found.size(), static_cast<unsigned long long>(bound));
}

// is_prime against trial division up to √n where that is cheap (n below
// 2^32), against a plain strong test over a proven base set on any 64-bit n,
// and against structure everywhere: a product of two factors above 1 is
// composite, however it was built; such products include squares, semiprimes
// near 2^64, forms rich in base-2 strong and Lucas pseudoprimes, and
// Carmichael-like (6k+1)(12k+1)(18k+1). The strong Lucas test alone must
// pass every prime.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_miller_rabin.hpp"
#include "slow_trial_division.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The smallest prime at or above n; n below the largest 32-bit prime.
std::uint64_t next_prime(std::uint64_t n) {
  while (!is_prime_by_trial_division(n)) ++n;
  return n;
}

void check_composite(std::uint64_t a, std::uint64_t b) {
  if (a < 2 || b < 2 || a > UINT64_MAX / b) return;
  check(!is_prime(a * b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t words[4] = {};
  std::memcpy(words, data, std::min(size, sizeof words));

  const std::uint64_t small = words[0];
  const bool small_is_prime = is_prime_by_trial_division(small);
  check(is_prime(small) == small_is_prime);
  if (small > primality::trial_division_bound && small % 2 == 1 && small_is_prime) {
    check(is_strong_lucas_probable_prime(small));
  }

  const std::uint64_t p = next_prime(words[1] % 4294967291u);
  const std::uint64_t q = next_prime(words[2] % 4294967291u);
  check(is_prime(p) && is_prime(q));
  check_composite(p, q);
  check_composite(p, p);
  const std::uint64_t k = words[3] % 100'000;
  // p(m(p − 1) + 1) and p(m(p + 1) − 1), forms rich in strong pseudoprimes
  // to base 2 and in strong Lucas pseudoprimes.
  check_composite(p, (k % 8 + 2) * (p - 1) + 1);
  check_composite(p, (k % 8 + 1) * (p + 1) - 1);
  check_composite((6 * k + 1) * (12 * k + 1), 18 * k + 1);

  if (size >= 24) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, data + 8, sizeof a);
    std::memcpy(&b, data + 16, sizeof b);
    check_composite(a % (std::uint64_t{1} << 32), b);
    check(is_prime(a) == is_prime_by_seven_bases(a));
    check(is_prime(b | 1) == is_prime_by_seven_bases(b | 1));
  }
  return 0;
}

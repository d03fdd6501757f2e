// is_prime against trial division up to √n where that is cheap (n below
// 2^32), and against structure everywhere: a product of two factors above 1
// is composite, however it was built; such products include squares,
// semiprimes near 2^64 and Carmichael-like (6k+1)(12k+1)(18k+1).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "primality/primality.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_prime_by_trial_division(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t i = 2; i <= n / i; ++i) {
    if (n % i == 0) return false;
  }
  return true;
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
  check(is_prime(small) == is_prime_by_trial_division(small));

  const std::uint64_t p = next_prime(words[1] % 4294967291u);
  const std::uint64_t q = next_prime(words[2] % 4294967291u);
  check(is_prime(p) && is_prime(q));
  check_composite(p, q);
  check_composite(p, p);
  check_composite(p, 2 * p - 1);  // a form rich in strong pseudoprimes to base 2

  const std::uint64_t k = words[3] % 100'000;
  check_composite((6 * k + 1) * (12 * k + 1), 18 * k + 1);

  std::uint64_t a = 0, b = 0;
  if (size >= 24) {
    std::memcpy(&a, data + 8, sizeof a);
    std::memcpy(&b, data + 16, sizeof b);
    check_composite(a % (std::uint64_t{1} << 32), b);
  }
  return 0;
}

// Checks is_prime against a sieve of Eratosthenes for every n below 2^32,
// and prints the count of primes found, which must be 203,280,221. Not part
// of the test suite: it takes minutes. After the build: build/tools/verify_below_2_32
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "primality/primality.hpp"

namespace {

constexpr std::uint64_t limit = std::uint64_t{1} << 32;
// Positions within a sieve are sizes, on a 32-bit target too.
constexpr std::size_t segment_size = std::size_t{1} << 22;

// The primes below 2^16, whose multiples are all the composites below 2^32.
std::vector<std::uint32_t> sieving_primes() {
  constexpr std::uint32_t root = std::uint32_t{1} << 16;
  std::vector<bool> composite(root);
  std::vector<std::uint32_t> primes;
  for (std::uint32_t p = 2; p < root; ++p) {
    if (composite[p]) continue;
    primes.push_back(p);
    for (std::uint32_t k = p * p; k < root; k += p) composite[k] = true;
  }
  return primes;
}

// Whether each n in [start, start + segment_size) is prime.
std::vector<bool> sieve_segment(std::uint64_t start, const std::vector<std::uint32_t>& primes) {
  std::vector<bool> prime(segment_size, true);
  for (std::size_t i = 0; start + i < 2; ++i) prime[i] = false;
  for (const std::uint32_t p : primes) {
    const std::uint64_t first = std::max(std::uint64_t{p} * p, (start + p - 1) / p * p);
    if (first >= start + segment_size) continue;
    // Below segment_size, so it fits.
    for (auto i = static_cast<std::size_t>(first - start); i < segment_size; i += p) {
      prime[i] = false;
    }
  }
  return prime;
}

}  // namespace

int main() {
  const std::vector<std::uint32_t> primes = sieving_primes();
  std::uint64_t count = 0;
  std::uint64_t disagreements = 0;
  for (std::uint64_t start = 0; start < limit; start += segment_size) {
    const std::vector<bool> prime = sieve_segment(start, primes);
    for (std::size_t i = 0; i < segment_size; ++i) {
      if (is_prime(start + i) == prime[i]) {
        count += prime[i];
      } else if (++disagreements <= 10) {
        std::printf("disagreement at %llu\n", static_cast<unsigned long long>(start + i));
      }
    }
  }
  std::printf("primes below 2^32: %llu (203280221 expected), disagreements: %llu\n",
              static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(disagreements));
  return disagreements == 0 && count == 203280221 ? 0 : 1;
}

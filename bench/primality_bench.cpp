// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 (the slowest case: every base runs to the end), a 32-bit
// prime, and random 64-bit values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "primality/primality.hpp"

namespace {

constexpr std::uint64_t largest_prime_below_2_64 = 18446744073709551557u;
constexpr std::uint64_t largest_prime_below_2_32 = 4294967291u;

void bm_is_prime_of(benchmark::State& state, std::uint64_t n) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(is_prime(n));
  }
}
BENCHMARK_CAPTURE(bm_is_prime_of, largest_prime_below_2_64, largest_prime_below_2_64);
BENCHMARK_CAPTURE(bm_is_prime_of, largest_prime_below_2_32, largest_prime_below_2_32);

// Cycles through a fixed set of seeded values, so every run measures the same work.
void bm_is_prime_random(benchmark::State& state, bool odd) {
  std::mt19937_64 gen(20261215);
  std::vector<std::uint64_t> values(4096);
  for (auto& v : values) v = odd ? gen() | 1 : gen();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_prime(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK_CAPTURE(bm_is_prime_random, random_64_bit, false);
BENCHMARK_CAPTURE(bm_is_prime_random, random_odd_64_bit, true);

}  // namespace

BENCHMARK_MAIN();

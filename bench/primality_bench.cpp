// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 (the slowest case: every base runs to the end), a 32-bit
// prime, and random 64-bit values; beside FLINT's n_is_prime on the same
// values when FLINT is installed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "primality/primality.hpp"

#ifdef PIERWSZA_HAVE_FLINT
#include <ulong_extras.h>
#endif

namespace {

constexpr std::uint64_t largest_prime_below_2_64 = 18446744073709551557u;
constexpr std::uint64_t largest_prime_below_2_32 = 4294967291u;

using verdict = bool (*)(std::uint64_t);

#ifdef PIERWSZA_HAVE_FLINT
bool flint_is_prime(std::uint64_t n) { return n_is_prime(n) != 0; }
#endif

void bm_one_value(benchmark::State& state, verdict test, std::uint64_t n) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(test(n));
  }
}

// Cycles through a fixed set of seeded values, so every run measures the same work.
void bm_random_values(benchmark::State& state, verdict test, bool odd) {
  std::mt19937_64 gen(20261215);
  std::vector<std::uint64_t> values(4096);
  for (auto& v : values) v = odd ? gen() | 1 : gen();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(test(values[i]));
    i = (i + 1) % values.size();
  }
}

#define PIERWSZA_VERDICT_BENCHMARKS(name, test)                           \
  BENCHMARK_CAPTURE(bm_one_value, name##_largest_prime_below_2_64, test,  \
                    largest_prime_below_2_64);                            \
  BENCHMARK_CAPTURE(bm_one_value, name##_largest_prime_below_2_32, test,  \
                    largest_prime_below_2_32);                            \
  BENCHMARK_CAPTURE(bm_random_values, name##_random_64_bit, test, false); \
  BENCHMARK_CAPTURE(bm_random_values, name##_random_odd_64_bit, test, true)

PIERWSZA_VERDICT_BENCHMARKS(is_prime, is_prime);
#ifdef PIERWSZA_HAVE_FLINT
PIERWSZA_VERDICT_BENCHMARKS(flint, flint_is_prime);
#endif

}  // namespace

BENCHMARK_MAIN();

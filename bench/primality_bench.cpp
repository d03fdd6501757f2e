// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 and below 2^32 (the slowest cases of their size), random
// primes and random values of 32 and 64 bits, primes between 2^40 and 2^48,
// the values just below 2^64, and odd composites that trial division cannot
// turn away; beside the is_prime of an earlier commit (bench/CMakeLists.txt
// names it) and FLINT's n_is_prime on the same values, when they are there.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "primality/primality.hpp"
#include "trial_division.hpp"

#ifdef PIERWSZA_HAVE_FLINT
#include <ulong_extras.h>
#endif

namespace {

constexpr std::uint64_t largest_prime_below_2_64 = 18446744073709551557u;
constexpr std::uint64_t largest_prime_below_2_32 = 4294967291u;

// The composites of the hard set have no prime factor below this bound, the
// trial-division bound when the set was first measured: the set stays the
// same whatever the bound becomes.
constexpr std::uint64_t hard_composite_bound = 1010;

// How many values the set just below 2^64 holds: 2^64 − 20000 … 2^64 − 1.
constexpr std::size_t values_below_2_64 = 20'000;

using verdict = bool (*)(std::uint64_t);

#ifdef PIERWSZA_HAVE_FLINT
bool flint_is_prime(std::uint64_t n) { return n_is_prime(n) != 0; }
#endif

}  // namespace

#ifdef PIERWSZA_HAVE_BASELINE
// The earlier commit's is_prime, compiled under this name.
bool baseline_is_prime(std::uint64_t n);
#endif

namespace {

enum class value_set {
  random,
  random_odd,
  random_primes,
  primes_between_2_40_and_2_48,
  random_32_bit,
  random_32_bit_primes,
  hard_composites,
  below_2_64
};

// 4096 seeded values of the set, the same in every run; the values just
// below 2^64 in increasing order.
std::vector<std::uint64_t> make_values(value_set set) {
  std::vector<std::uint64_t> values;
  if (set == value_set::below_2_64) {
    for (std::size_t i = values_below_2_64; i > 0; --i) values.push_back(0 - std::uint64_t{i});
    return values;
  }
  std::mt19937_64 gen(20261215);
  // The 32-bit sets take the high half of each value, the 48-bit one the
  // high 48 bits.
  const int shift = set == value_set::random_32_bit || set == value_set::random_32_bit_primes ? 32
                    : set == value_set::primes_between_2_40_and_2_48                          ? 16
                                                                                              : 0;
  while (values.size() < 4096) {
    const std::uint64_t n = gen() >> shift;
    const bool wanted = [&] {
      switch (set) {
        case value_set::random:
          return true;
        case value_set::random_odd:
          return n % 2 == 1;
        case value_set::random_primes:
          return is_prime(n);
        case value_set::primes_between_2_40_and_2_48:
          return n >> 40 != 0 && is_prime(n);
        case value_set::random_32_bit:
          return true;
        case value_set::random_32_bit_primes:
          return is_prime(n);
        case value_set::hard_composites:
          return !has_divisor_below(hard_composite_bound, n) && !is_prime(n);
        case value_set::below_2_64:
          break;
      }
      return false;
    }();
    if (wanted) values.push_back(n);
  }
  return values;
}

void bm_one_value(benchmark::State& state, verdict test, std::uint64_t n) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(test(n));
  }
}

// Cycles through the set, so every run measures the same work.
void bm_values(benchmark::State& state, verdict test, value_set set) {
  const std::vector<std::uint64_t> values = make_values(set);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(test(values[i]));
    i = (i + 1) % values.size();
  }
}

#define PIERWSZA_VERDICT_BENCHMARKS(name, test)                                              \
  BENCHMARK_CAPTURE(bm_one_value, name##_largest_prime_below_2_64, test,                     \
                    largest_prime_below_2_64);                                               \
  BENCHMARK_CAPTURE(bm_one_value, name##_largest_prime_below_2_32, test,                     \
                    largest_prime_below_2_32);                                               \
  BENCHMARK_CAPTURE(bm_values, name##_random_32_bit_primes, test,                            \
                    value_set::random_32_bit_primes);                                        \
  BENCHMARK_CAPTURE(bm_values, name##_random_32_bit, test, value_set::random_32_bit);        \
  BENCHMARK_CAPTURE(bm_values, name##_random_64_bit_primes, test, value_set::random_primes); \
  BENCHMARK_CAPTURE(bm_values, name##_primes_between_2_40_and_2_48, test,                    \
                    value_set::primes_between_2_40_and_2_48);                                \
  BENCHMARK_CAPTURE(bm_values, name##_random_64_bit, test, value_set::random);               \
  BENCHMARK_CAPTURE(bm_values, name##_random_odd_64_bit, test, value_set::random_odd);       \
  BENCHMARK_CAPTURE(bm_values, name##_odd_composites_without_small_factors, test,            \
                    value_set::hard_composites);                                             \
  BENCHMARK_CAPTURE(bm_values, name##_values_below_2_64, test, value_set::below_2_64)

PIERWSZA_VERDICT_BENCHMARKS(is_prime, is_prime);
#ifdef PIERWSZA_HAVE_BASELINE
PIERWSZA_VERDICT_BENCHMARKS(baseline, baseline_is_prime);
#endif
#ifdef PIERWSZA_HAVE_FLINT
PIERWSZA_VERDICT_BENCHMARKS(flint, flint_is_prime);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef PIERWSZA_HAVE_BASELINE
  // In the header of every report, so that figures say what they compare with.
  benchmark::AddCustomContext("baseline", PIERWSZA_BENCH_BASELINE);
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

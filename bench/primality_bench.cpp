// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 and below 2^32 (the slowest cases of their size), random
// primes and random values of 32 and 64 bits, and odd composites that trial
// division cannot turn away; beside FLINT's n_is_prime on the same values
// when FLINT is installed.
#include <benchmark/benchmark.h>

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

using verdict = bool (*)(std::uint64_t);

#ifdef PIERWSZA_HAVE_FLINT
bool flint_is_prime(std::uint64_t n) { return n_is_prime(n) != 0; }
#endif

enum class value_set {
  random,
  random_odd,
  random_primes,
  random_32_bit,
  random_32_bit_primes,
  hard_composites
};

// 4096 seeded values of the set, the same in every run.
std::vector<std::uint64_t> make_values(value_set set) {
  std::mt19937_64 gen(20261215);
  std::vector<std::uint64_t> values;
  // The 32-bit sets take the high half of each value.
  const int shift =
      set == value_set::random_32_bit || set == value_set::random_32_bit_primes ? 32 : 0;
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
        case value_set::random_32_bit:
          return true;
        case value_set::random_32_bit_primes:
          return is_prime(n);
        case value_set::hard_composites:
          return !has_divisor_below(hard_composite_bound, n) && !is_prime(n);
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
  BENCHMARK_CAPTURE(bm_values, name##_random_64_bit, test, value_set::random);               \
  BENCHMARK_CAPTURE(bm_values, name##_random_odd_64_bit, test, value_set::random_odd);       \
  BENCHMARK_CAPTURE(bm_values, name##_odd_composites_without_small_factors, test,            \
                    value_set::hard_composites)

PIERWSZA_VERDICT_BENCHMARKS(is_prime, is_prime);
#ifdef PIERWSZA_HAVE_FLINT
PIERWSZA_VERDICT_BENCHMARKS(flint, flint_is_prime);
#endif

}  // namespace

BENCHMARK_MAIN();

// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 and below 2^32 (the slowest cases of their size), random
// primes and random values of 32 and 64 bits, primes between 2^40 and 2^48,
// the values just below 2^64, and odd composites that trial division cannot
// turn away; beside, on the same values, the is_prime of an earlier commit
// (bench/CMakeLists.txt names it) and the peers: FLINT's n_is_prime and
// PARI's uisprime when they were found at build time. Each peer's
// benchmarks are named NAME_SET and its version is in the report's context
// as peer:NAME. Before any timing, every verdict but is_prime's is checked
// against is_prime's on every value: one that differs is reported in one
// line on standard error and left out, and the rest run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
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

#ifdef PIERWSZA_HAVE_PARI
// PARI's verdict, its start and its version (pari_is_prime.cpp).
namespace pari_peer {
bool is_prime(std::uint64_t n);
void start();
std::string version();
}  // namespace pari_peer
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

// The cases, in the order of the report: a single value timed again and
// again, or a set cycled through.
struct one_value {
  const char* name;
  std::uint64_t n;
};
constexpr one_value one_values[] = {
    {"largest_prime_below_2_64", largest_prime_below_2_64},
    {"largest_prime_below_2_32", largest_prime_below_2_32},
};

struct named_set {
  const char* name;
  value_set set;
};
constexpr named_set named_sets[] = {
    {"random_32_bit_primes", value_set::random_32_bit_primes},
    {"random_32_bit", value_set::random_32_bit},
    {"random_64_bit_primes", value_set::random_primes},
    {"primes_between_2_40_and_2_48", value_set::primes_between_2_40_and_2_48},
    {"random_64_bit", value_set::random},
    {"random_odd_64_bit", value_set::random_odd},
    {"odd_composites_without_small_factors", value_set::hard_composites},
    {"values_below_2_64", value_set::below_2_64},
};

void bm_one_value(benchmark::State& state, verdict test, std::uint64_t n) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(test(n));
  }
}

// Cycles through the set, so every run measures the same work.
void bm_values(benchmark::State& state, verdict test, const std::vector<std::uint64_t>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(test(values[i]));
    i = (i + 1) % values.size();
  }
}

// A verdict timed, under a name that no other takes, and the key under
// which the report's context gives its version (none for is_prime).
struct contender {
  std::string name;
  std::string version;
  verdict test;
  std::string context_key = "peer:" + name;
};

void say(const std::string& line) { std::fprintf(stderr, "primality_bench: %s\n", line.c_str()); }

// Whether the contender's verdicts are is_prime's on every value timed;
// says so when not.
bool agrees_with_is_prime(const contender& c, const std::vector<std::vector<std::uint64_t>>& sets) {
  const auto agrees = [&](std::uint64_t n) {
    if (c.test(n) == is_prime(n)) return true;
    say("skipping " + c.name + " (" + c.version + "): it finds " + std::to_string(n) +
        (is_prime(n) ? " composite" : " prime") + ", unlike is_prime");
    return false;
  };
  for (const auto& one : one_values) {
    if (!agrees(one.n)) return false;
  }
  for (const auto& values : sets) {
    if (!std::all_of(values.begin(), values.end(), agrees)) return false;
  }
  return true;
}

void register_benchmarks(const contender& c, const std::vector<std::vector<std::uint64_t>>& sets) {
  const verdict test = c.test;
  for (const auto& one : one_values) {
    const std::uint64_t n = one.n;
    benchmark::RegisterBenchmark(("bm_one_value/" + c.name + "_" + one.name).c_str(),
                                 [=](benchmark::State& state) { bm_one_value(state, test, n); });
  }
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::vector<std::uint64_t>* values = &sets[i];
    benchmark::RegisterBenchmark(("bm_values/" + c.name + "_" + named_sets[i].name).c_str(),
                                 [=](benchmark::State& state) { bm_values(state, test, *values); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<contender> contenders = {{"is_prime", "this build", is_prime, ""}};
#ifdef PIERWSZA_HAVE_BASELINE
  contenders.push_back({"baseline", PIERWSZA_BENCH_BASELINE, baseline_is_prime, "baseline"});
#endif
#ifdef PIERWSZA_HAVE_FLINT
  contenders.push_back({"flint", std::string("FLINT ") + FLINT_VERSION, flint_is_prime});
#endif
#ifdef PIERWSZA_HAVE_PARI
  pari_peer::start();
  contenders.push_back({"pari", pari_peer::version(), pari_peer::is_prime});
#endif

  // Made once, so that the values checked are the values timed.
  std::vector<std::vector<std::uint64_t>> sets;
  for (const auto& named : named_sets) sets.push_back(make_values(named.set));

  for (const auto& c : contenders) {
    if (c.name != "is_prime" && !agrees_with_is_prime(c, sets)) continue;
    register_benchmarks(c, sets);
    // In the header of every report, so that figures say what they compare with.
    if (!c.context_key.empty()) benchmark::AddCustomContext(c.context_key, c.version);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

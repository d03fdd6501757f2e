// Time of one verdict of is_prime on the inputs that matter: the largest
// prime below 2^64 and below 2^32 (the slowest cases of their size), random
// primes and random values of 32 and 64 bits, primes between 2^40 and 2^48,
// the values and the primes just below 2^64, and odd composites that trial
// division cannot turn away; beside, on the same values, the is_prime of an
// earlier commit (bench/CMakeLists.txt names it) and the peers: FLINT's
// n_is_prime and PARI's uisprime when they were found at build time, and
// those of any peer library given at run time (Linux):
//
//   primality_bench --peer=FILE_OR_FOLDER ... [--benchmark_...]
//
// A peer library exports pierwsza_peers_v1 (bench/peer_library.h); a folder
// stands for every *.so file in it. Each peer's benchmarks are named
// NAME_SET and its version is in the report's context as peer:NAME. Before
// any timing, every verdict but is_prime's is checked against is_prime's on
// every value: one that differs, or a library that cannot be loaded or
// lacks the function, is reported in one line on standard error and left
// out, and the rest run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "peer_library.h"
#include "primality/baillie_psw.hpp"
#include "primality/opaque.hpp"
#include "primality/primality.hpp"
#include "primality/trial_division.hpp"
#include "slow_trial_division.hpp"

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define PIERWSZA_HAVE_DLOPEN
#endif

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

// How many values the sets just below 2^64 hold: 2^64 − 20000 … 2^64 − 1,
// and as many primes, the largest of all.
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
  below_2_64,
  primes_below_2_64
};

// 4096 seeded values of the set, the same in every run; the values and the
// primes just below 2^64 in increasing order.
std::vector<std::uint64_t> make_values(value_set set) {
  std::vector<std::uint64_t> values;
  if (set == value_set::below_2_64) {
    for (std::size_t i = values_below_2_64; i > 0; --i) values.push_back(0 - std::uint64_t{i});
    return values;
  }
  if (set == value_set::primes_below_2_64) {
    for (std::uint64_t n = UINT64_MAX; values.size() < values_below_2_64; --n) {
      if (is_prime(n)) values.push_back(n);
    }
    std::reverse(values.begin(), values.end());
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
        case value_set::primes_below_2_64:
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
    {"primes_below_2_64", value_set::primes_below_2_64},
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

// Where the time of a verdict above 2^32 goes, in cycles. The clock is a
// chain of 64-bit products, each waiting for the one before, whose latency
// is 3 cycles on x86-64 processors since Intel's Nehalem and AMD's Zen
// (elsewhere the figures are a scale, not cycles): ratios.py divides the
// other times by its time per product / 3. The chains run on the largest
// prime below 2^64, taking in a fixed random word's bits.

constexpr std::uint64_t chain_bits = 0xD2B7'4407'B1CE'6E93;

void chains_clock(benchmark::State& state) {
  auto x = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    // In a register, as the chains' values are: a value kept in memory
    // would add a store and a load to each product.
    for (int k = 0; k < 64; ++k) x = primality::opaque(x * 0x9E37'79B9'7F4A'7C15);
    benchmark::DoNotOptimize(x);
  }
  state.counters["steps"] = 64;
}

// The base-2 chain alone, as at the start and end of its run.
void chains_base_2(benchmark::State& state) {
  const primality::montgomery m = primality::make_montgomery(largest_prime_below_2_64);
  primality::signed_value x{m.one, 0};
  for (auto _ : state) {
    x = primality::base_2_steps(m, x, chain_bits, 64);
    benchmark::DoNotOptimize(x);
  }
  state.counters["steps"] = 64;
}

// The Lucas chain alone, as after the base-2 chain has ended.
void chains_lucas(benchmark::State& state) {
  const primality::montgomery m = primality::make_montgomery(largest_prime_below_2_64);
  const primality::lucas_parameters lucas = primality::prepare_lucas_test(m)->lucas;
  primality::lucas_values y = primality::start_lucas_values(lucas);
  for (auto _ : state) {
    y = primality::lucas_steps(m, lucas, y, chain_bits, 64);
    benchmark::DoNotOptimize(y);
  }
  state.counters["steps"] = 64;
}

// Both chains side by side; its steps are the base-2 chain's.
void chains_joint(benchmark::State& state) {
  const primality::montgomery m = primality::make_montgomery(largest_prime_below_2_64);
  const primality::lucas_parameters lucas = primality::prepare_lucas_test(m)->lucas;
  constexpr int groups = 64 / primality::joint_base_2_steps;
  primality::joint_chains chains{{m.one, 0}, 0, primality::start_lucas_values(lucas), 0};
  for (auto _ : state) {
    chains.d_word = chain_bits;
    chains.h_word = ~chain_bits;
    chains = primality::joint_steps(m, lucas, chains, groups);
    benchmark::DoNotOptimize(chains);
  }
  state.counters["steps"] = groups * primality::joint_base_2_steps;
}

BENCHMARK(chains_clock)->Arg(3);
BENCHMARK(chains_base_2);
BENCHMARK(chains_lucas);
BENCHMARK(chains_joint);

// The parts of a verdict that precede the chains, on the values of a set:
// trial division by every small prime, and the set-up of both tests (the
// constants, the head of the base-2 chain, Selfridge's search and the Lucas
// chain's constants). What is_prime takes beyond them is the chains' and
// their ends'; the parts overlap in the processor, so that is a difference
// of medians, not a measurement of its own.
bool trial_division_alone(std::uint64_t n) {
  return primality::has_small_odd_divisor(n, primality::odd_divisors.size());
}

bool set_up_alone(std::uint64_t n) {
  const primality::montgomery m = primality::make_montgomery(n);
  benchmark::DoNotOptimize(primality::start_base_2_chain(m, primality::split_powers_of_2(n - 1).d));
  return primality::prepare_lucas_test(m).has_value();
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

// Letters, digits and '_': the name becomes part of benchmark names, which
// filters match and bench/ratios.py splits at '/'.
bool is_plain_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Adds the peers of the library at path to peers, or says why none.
void load_peer_library(const std::filesystem::path& path, std::vector<contender>& peers) {
#ifdef PIERWSZA_HAVE_DLOPEN
  // Local, so that the library's names never stand in for another's.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    say("skipping the peer library " + path.string() + ": " + dlerror());
    return;
  }
  // POSIX gives dlsym's result as a function's address when the symbol is one.
  const auto entry =
      reinterpret_cast<decltype(&pierwsza_peers_v1)>(dlsym(library, "pierwsza_peers_v1"));
  if (entry == nullptr) {
    say("skipping the peer library " + path.string() + ": it lacks pierwsza_peers_v1");
    dlclose(library);
    return;
  }
  std::size_t count = 0;
  const pierwsza_peer* entries = entry(&count);
  if (entries == nullptr) count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const pierwsza_peer& peer = entries[i];
    const std::string name = peer.name == nullptr ? "" : peer.name;
    if (!is_plain_name(name) || peer.version == nullptr || peer.is_prime == nullptr) {
      say("skipping entry " + std::to_string(i) + " of " + path.string() +
          ": it needs a name of letters, digits and '_', a version and a verdict");
    } else {
      peers.push_back({name, peer.version, peer.is_prime});
    }
  }
  // Never closed: its peers are timed until the end.
#else
  say("skipping the peer library " + path.string() + ": this platform cannot load libraries");
  static_cast<void>(peers);
#endif
}

// The peer libraries named by --peer=FILE_OR_FOLDER options, which are taken
// out of argv; a folder's *.so files in name order.
std::vector<contender> load_peer_libraries(int& argc, char** argv) {
  constexpr std::string_view option = "--peer=";
  std::vector<contender> peers;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, option.size()) != option) {
      argv[kept++] = argv[i];
      continue;
    }
    // Absolute, or dlopen would search the library path for a bare name.
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::absolute(std::filesystem::path(arg.substr(option.size())), error);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& file : std::filesystem::directory_iterator(path, error)) {
        if (file.path().extension() == ".so") files.push_back(file.path());
      }
      std::sort(files.begin(), files.end());
      if (files.empty()) say("no peer library (*.so) in " + path.string());
    } else {
      files.push_back(path);
    }
    for (const auto& file : files) load_peer_library(file, peers);
  }
  argc = kept;
  argv[argc] = nullptr;
  return peers;
}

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

// Paired rounds, for a machine whose pace drifts from one second to the
// next, as a shared one does: the medians of separate runs then move more
// than the differences sought. Each round times every contender once on
// the whole set, in a shuffled order, and each contender's time is divided
// by is_prime's of the same round, so that a drift common to the round
// cancels. Per set and contender it prints the median time a value and the
// median of the ratios with its quartiles: above 1, is_prime is faster.
struct timed_set {
  std::string name;
  std::vector<std::uint64_t> values;  // at least calls_a_pass of them, or repeated
};

constexpr std::size_t calls_a_pass = 20'000;

// ns a verdict, over enough passes of the set to make calls_a_pass calls.
double time_a_pass(verdict test, const std::vector<std::uint64_t>& values) {
  const std::size_t passes = (calls_a_pass + values.size() - 1) / values.size();
  bool all = false;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t k = 0; k < passes; ++k) {
    for (const std::uint64_t n : values) all ^= test(n);
  }
  const auto end = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(all);
  return std::chrono::duration<double, std::nano>(end - start).count() /
         static_cast<double>(passes * values.size());
}

double quartile(std::vector<double> v, int which) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) * static_cast<std::size_t>(which) / 4];
}

void run_rounds(int rounds, const std::vector<contender>& contenders,
                const std::vector<timed_set>& sets) {
  std::printf(
      "paired rounds: %d; median ns a verdict, and the median [quartiles] of each\n"
      "contender's time over is_prime's in the same round\n",
      rounds);
  for (const contender& c : contenders) {
    if (c.name != "is_prime") std::printf("  %s: %s\n", c.name.c_str(), c.version.c_str());
  }
  std::mt19937 shuffle(1);
  for (const timed_set& set : sets) {
    std::vector<std::vector<double>> times(contenders.size());
    std::vector<std::vector<double>> ratios(contenders.size());
    std::vector<std::size_t> order(contenders.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (const contender& c : contenders) time_a_pass(c.test, set.values);  // caches and predictors
    for (int r = 0; r < rounds; ++r) {
      std::shuffle(order.begin(), order.end(), shuffle);
      std::vector<double> round(contenders.size());
      for (const std::size_t i : order) round[i] = time_a_pass(contenders[i].test, set.values);
      for (std::size_t i = 0; i < contenders.size(); ++i) {
        times[i].push_back(round[i]);
        ratios[i].push_back(round[i] / round[0]);  // contenders[0] is is_prime
      }
    }
    std::printf("%s\n", set.name.c_str());
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      std::printf("  %-22s %8.1f", contenders[i].name.c_str(), quartile(times[i], 2));
      if (i > 0) {
        std::printf("  %.3f [%.3f, %.3f]", quartile(ratios[i], 2), quartile(ratios[i], 1),
                    quartile(ratios[i], 3));
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }
}

// The value of --rounds=N, taken out of argv; 0 when absent.
int take_rounds(int& argc, char** argv) {
  constexpr std::string_view option = "--rounds=";
  int rounds = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, option.size()) == option) {
      rounds = std::atoi(argv[i] + option.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return rounds;
}

void print_help() {
  std::printf(
      "primality_bench [--peer=FILE_OR_FOLDER]... [--rounds=N] [Google Benchmark's options]\n"
      "  --peer=FILE_OR_FOLDER  time the peers of a peer library (bench/peer_library.h),\n"
      "                         or of every *.so file in a folder, beside is_prime\n"
      "  --rounds=N             instead of Google Benchmark's runs, N paired rounds: each\n"
      "                         times every contender once on each set, and the ratios\n"
      "                         to is_prime are taken within the round\n\n");
  benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<contender> loaded = load_peer_libraries(argc, argv);
  const int rounds = take_rounds(argc, argv);
  benchmark::Initialize(&argc, argv, print_help);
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
  for (auto& peer : loaded) {
    const bool taken = std::any_of(contenders.begin(), contenders.end(),
                                   [&](const contender& c) { return c.name == peer.name; });
    if (taken) {
      say("skipping peer " + peer.name + " (" + peer.version + "): another has its name");
    } else {
      contenders.push_back(std::move(peer));
    }
  }

  // Made once, so that the values checked are the values timed; a peer that
  // differs from is_prime on any of them is left out of either kind of run.
  std::vector<std::vector<std::uint64_t>> sets;
  for (const auto& named : named_sets) sets.push_back(make_values(named.set));
  std::erase_if(contenders, [&sets](const contender& c) {
    return c.name != "is_prime" && !agrees_with_is_prime(c, sets);
  });

  if (rounds > 0) {
    std::vector<timed_set> timed;
    for (const auto& one : one_values) timed.push_back({one.name, {one.n}});
    for (std::size_t i = 0; i < sets.size(); ++i) timed.push_back({named_sets[i].name, sets[i]});
    run_rounds(rounds, contenders, timed);
    return 0;
  }

  // The time of a rough composite, of a random prime and of one of the
  // largest primes, split.
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const value_set set = named_sets[i].set;
    if (set != value_set::hard_composites && set != value_set::random_primes &&
        set != value_set::primes_below_2_64) {
      continue;
    }
    const std::string name = named_sets[i].name;
    const std::vector<std::uint64_t>& values = sets[i];
    benchmark::RegisterBenchmark(
        ("split/trial_division_" + name).c_str(),
        [&values](benchmark::State& state) { bm_values(state, trial_division_alone, values); });
    benchmark::RegisterBenchmark(
        ("split/set_up_" + name).c_str(),
        [&values](benchmark::State& state) { bm_values(state, set_up_alone, values); });
  }
  for (const auto& c : contenders) {
    register_benchmarks(c, sets);
    // In the header of every report, so that figures say what they compare with.
    if (!c.context_key.empty()) benchmark::AddCustomContext(c.context_key, c.version);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

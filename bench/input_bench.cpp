// Time of reading and converting one 20-digit line, the longest number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "input/input.hpp"

namespace {

// The same block of whole lines on every read, as a file delivers them.
struct repeated_block {
  std::array<char, console::read_size> bytes{};
  std::size_t size = 0;
};

console::read_result read(repeated_block& block, std::span<char> buffer) {
  std::copy_n(block.bytes.begin(), block.size, buffer.begin());
  return {console::read_status::data, block.size};
}

void report(repeated_block&, std::string_view) {}

void bm_input_uint_20_digits(benchmark::State& state) {
  constexpr std::string_view line = "18446744073709551557\n";
  repeated_block block;
  const std::size_t lines = block.bytes.size() / line.size();
  for (std::size_t i = 0; i < lines; ++i)
    std::ranges::copy(line, block.bytes.begin() + i * line.size());
  block.size = lines * line.size();

  line_reader reader;
  for (auto _ : state) benchmark::DoNotOptimize(input_uint(block, reader));
}
BENCHMARK(bm_input_uint_20_digits);

}  // namespace

BENCHMARK_MAIN();

// Time of reading and converting one 20-digit line, the longest number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>

#include "input/input.hpp"

namespace {

// Lines as a file delivers them: as many whole lines as fill each read.
void bm_input_uint_20_digits(benchmark::State& state) {
  constexpr std::string_view line = "18446744073709551557\n";
  std::array<char, 4096> block{};
  const std::size_t lines = block.size() / line.size();
  for (std::size_t i = 0; i < lines; ++i) std::ranges::copy(line, block.begin() + i * line.size());
  const std::size_t size = lines * line.size();

  line_reader reader{
      .read =
          [&](std::span<char> buffer) {
            std::copy_n(block.begin(), size, buffer.begin());
            return console::read_result{console::read_status::data, size};
          },
      .report = [](std::string_view) {},
  };
  for (auto _ : state) benchmark::DoNotOptimize(input_uint(reader));
}
BENCHMARK(bm_input_uint_20_digits);

}  // namespace

BENCHMARK_MAIN();

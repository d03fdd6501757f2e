// The conversion of the number reader. It takes bytes as they stream in, so
// a line of any length costs no more memory than the reader's buffer.
#include "input/input.hpp"

#include <array>

namespace {

// Each byte counts as its value minus 48, so eight bytes b0 … b7 add
// Σ b_i·10^(7−i) − 48·11111111 to n·10^8.
constexpr std::uint64_t chunk_offset = 48 * 11'111'111;
constexpr std::array<std::uint64_t, 8> chunk_weights = {10'000'000, 1'000'000, 100'000, 10'000,
                                                        1'000,      100,       10,      1};

std::uint64_t byte_value(char c) { return static_cast<unsigned char>(c); }

}  // namespace

bool fold_digits(std::uint64_t& n, std::string_view bytes) {
  // Eight bytes at a time while no CR is among them. Their eight products
  // wait neither on one another nor on n, so only one multiplication per
  // eight bytes lies on the chain through n, instead of one per byte.
  while (bytes.size() >= chunk_weights.size()) {
    std::uint64_t chunk = 0;
    bool has_cr = false;
    for (std::size_t i = 0; i < chunk_weights.size(); ++i) {
      // A chunk holding a CR is left to the loop byte by byte, which stops
      // at it.
      has_cr |= bytes[i] == '\r';
      chunk += byte_value(bytes[i]) * chunk_weights[i];
    }
    if (has_cr) break;
    n = n * 100'000'000 + chunk - chunk_offset;
    bytes.remove_prefix(chunk_weights.size());
  }
  for (const char c : bytes) {
    if (c == '\r') return false;
    // Widen before subtracting: a byte below '0' lowers n, wrapping below zero.
    n = n * 10 + byte_value(c) - 48;
  }
  return true;
}

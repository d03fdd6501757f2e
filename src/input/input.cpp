// The number reader. It converts bytes as they stream in, so a line of any
// length costs no more memory than the reader's buffer.
#include "input/input.hpp"

#include <array>
#include <cstring>

namespace {

// Makes unread bytes available; false once the stream has stopped.
bool refill(line_reader& reader) {
  if (reader.status != console::read_status::data) return false;
  const console::read_result r = reader.read(reader.buffer);
  if (r.status != console::read_status::data) {
    reader.status = r.status;
    return false;
  }
  reader.begin = 0;
  reader.end = r.size;
  return true;
}

// Each byte counts as its value minus 48, so eight bytes b0 … b7 add
// Σ b_i·10^(7−i) − 48·11111111 to n·10^8.
constexpr std::uint64_t chunk_offset = 48 * 11'111'111;
constexpr std::array<std::uint64_t, 8> chunk_weights = {10'000'000, 1'000'000, 100'000, 10'000,
                                                        1'000,      100,       10,      1};

std::uint64_t byte_value(char c) { return static_cast<unsigned char>(c); }

// Folds bytes into n up to the first CR; false once a CR has ended the number.
bool accumulate(std::uint64_t& n, std::string_view bytes) {
  // Eight bytes at a time while no CR is among them. Their eight products
  // wait neither on one another nor on n, so only one multiplication per
  // eight bytes lies on the chain through n, instead of one per byte.
  while (bytes.size() >= chunk_weights.size()) {
    std::uint64_t chunk = 0;
    bool has_cr = false;
    for (std::size_t i = 0; i < chunk_weights.size(); ++i) {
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

}  // namespace

std::optional<std::uint64_t> input_uint(line_reader& reader) {
  std::uint64_t n = 0;
  bool in_number = true;  // until a CR ends the number
  bool received = false;  // whether any byte of this line arrived
  for (;;) {
    if (reader.begin == reader.end && !refill(reader)) {
      reader.report(input_error_notice);
      if (!received) return std::nullopt;
      return n;
    }
    received = true;
    const char* first = reader.buffer.data() + reader.begin;
    const std::size_t available = reader.end - reader.begin;
    const auto* lf = static_cast<const char*>(std::memchr(first, '\n', available));
    const std::size_t length = lf ? static_cast<std::size_t>(lf - first) : available;
    if (in_number) in_number = accumulate(n, {first, length});
    if (lf) {
      reader.begin += length + 1;
      return n;
    }
    reader.begin = reader.end;
  }
}

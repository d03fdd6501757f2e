// The number reader. It converts bytes as they stream in, so a line of any
// length costs no more memory than the reader's buffer.
#include "input/input.hpp"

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

// Folds bytes into n up to the first CR; false once a CR has ended the number.
bool accumulate(std::uint64_t& n, std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\r') return false;
    // Widen before subtracting: a byte below '0' lowers n, wrapping below zero.
    n = n * 10 + std::uint64_t{static_cast<unsigned char>(c)} - 48;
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

// Arbitrary bytes, cut into arbitrary read sizes, through the reader and the
// conversion, checked against the plain model of the line rule; nothing is
// read past the end or lost between lines, and a stopped stream is not read
// again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "input/input.hpp"
#include "line_rule.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The stream, delivered in reads of the given sizes in turn.
struct fuzzed_stream {
  std::string_view bytes;
  std::vector<std::size_t> sizes;
  std::size_t offset = 0;  // bytes delivered so far
  std::size_t reads = 0;
  bool ended = false;
  int notices = 0;
};

console::read_result read(fuzzed_stream& s, std::span<char> buffer) {
  check(!s.ended);
  check(buffer.size() <= console::read_size);
  const std::size_t n =
      std::min({s.sizes[s.reads++ % s.sizes.size()], buffer.size(), s.bytes.size() - s.offset});
  // Poison the rest of the buffer: the conversion must not look at it.
  std::fill(buffer.begin(), buffer.end(), '9');
  std::copy_n(s.bytes.data() + s.offset, n, buffer.begin());
  s.offset += n;
  if (n == 0) {
    s.ended = true;
    return {console::read_status::end, 0};
  }
  return {console::read_status::data, n};
}

void report(fuzzed_stream& s, std::string_view notice) {
  check(notice == input_error_notice);
  ++s.notices;
}

}  // namespace

// The first bytes choose the sizes of successive reads (1 to read_size,
// cycling); the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t size_count = std::min<std::size_t>(1 + data[0] % 8, size - 1);
  fuzzed_stream stream;
  for (std::size_t i = 0; i < size_count; ++i) {
    stream.sizes.push_back(1 + data[1 + i] * (console::read_size - 1) / 255);
  }
  if (stream.sizes.empty()) stream.sizes.push_back(console::read_size);
  stream.bytes = {reinterpret_cast<const char*>(data) + 1 + size_count, size - 1 - size_count};

  const line_rule::stream_values expected = line_rule::read_all(stream.bytes);
  line_reader reader;
  std::vector<std::uint64_t> values;
  while (const std::optional<std::uint64_t> n = input_uint(stream, reader)) {
    values.push_back(*n);
    check(values.size() <= expected.values.size());
  }
  check(values == expected.values);
  check(stream.notices == expected.notices);
  check(stream.offset == stream.bytes.size());
  check(reader.status == console::read_status::end);
  return 0;
}

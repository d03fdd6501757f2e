// Arbitrary bytes, cut into arbitrary read sizes, through the reader and the
// conversion, checked against a plain model of the rule: each line's value
// is its bytes up to the first CR or LF folded as n·10 + byte − 48 modulo
// 2^64; lines end at LF; a last line without LF still counts when it holds
// a byte; nothing is read past the end or lost between lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "input/input.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct model_result {
  std::vector<std::uint64_t> values;
  int notices = 0;
};

model_result model(std::string_view stream) {
  model_result m;
  for (;;) {
    const std::size_t lf = stream.find('\n');
    const std::string_view line = stream.substr(0, lf);
    if (lf == std::string_view::npos && line.empty()) break;
    std::uint64_t n = 0;
    for (const char c : line.substr(0, line.find('\r'))) {
      n = n * 10 + static_cast<unsigned char>(c) - 48u;
    }
    m.values.push_back(n);
    if (lf == std::string_view::npos) {
      ++m.notices;  // the last line ended without LF
      break;
    }
    stream.remove_prefix(lf + 1);
  }
  ++m.notices;  // the call that found nothing more
  return m;
}

}  // namespace

// The first bytes choose the sizes of successive reads (1 to 4081, cycling);
// the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t size_count = std::min<std::size_t>(1 + data[0] % 8, size - 1);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < size_count; ++i) sizes.push_back(1 + data[1 + i] * 4096u / 256u);
  if (sizes.empty()) sizes.push_back(4096);
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1 + size_count,
                                size - 1 - size_count);

  std::size_t offset = 0, reads = 0;
  bool ended = false;
  int notices = 0;
  line_reader reader{
      .read =
          [&](std::span<char> buffer) {
            check(!ended);  // a stopped stream is never read again
            check(buffer.size() <= 4096);
            const std::size_t n =
                std::min({sizes[reads++ % sizes.size()], buffer.size(), stream.size() - offset});
            // Poison the rest of the buffer: the conversion must not look at it.
            std::fill(buffer.begin(), buffer.end(), '9');
            std::copy_n(stream.data() + offset, n, buffer.begin());
            offset += n;
            if (n == 0) {
              ended = true;
              return console::read_result{console::read_status::end, 0};
            }
            return console::read_result{console::read_status::data, n};
          },
      .report =
          [&](std::string_view notice) {
            check(notice == input_error_notice);
            ++notices;
          },
  };

  const model_result expected = model(stream);
  std::vector<std::uint64_t> values;
  while (const std::optional<std::uint64_t> n = input_uint(reader)) {
    values.push_back(*n);
    check(values.size() <= expected.values.size());
  }
  check(values == expected.values);
  check(notices == expected.notices);
  check(offset == stream.size());
  check(reader.status == console::read_status::end);
  return 0;
}

// The line rule of the number reader written plainly, one byte at a time:
// the slow reference that the reader's tests and its fuzz target check it
// against.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace line_rule {

// The value of one line: each byte up to the first CR adds its value minus
// 48 to ten times the value so far, modulo 2^64.
inline std::uint64_t value_of(std::string_view line) {
  std::uint64_t n = 0;
  for (const char c : line.substr(0, line.find('\r'))) {
    n = n * 10 + static_cast<unsigned char>(c) - 48u;
  }
  return n;
}

// What the reader gives for a whole stream that then ends.
struct stream_values {
  std::vector<std::uint64_t> values;  // one per line, in order
  int notices = 0;                    // notices that the input ended before a line end
};

// Lines end at LF; a last line without LF still counts when it holds a
// byte, with a notice; the call that then finds nothing gives a notice and
// no value.
inline stream_values read_all(std::string_view stream) {
  stream_values s;
  while (!stream.empty()) {
    const std::size_t lf = stream.find('\n');
    s.values.push_back(value_of(stream.substr(0, lf)));
    if (lf == std::string_view::npos) {
      ++s.notices;
      break;
    }
    stream.remove_prefix(lf + 1);
  }
  ++s.notices;
  return s;
}

}  // namespace line_rule

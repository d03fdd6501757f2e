// The greeting and the answer sentence.
#include "dialogue/dialogue.hpp"

#include <array>
#include <charconv>

void greet(console::output& out) {
  console::write(out, greeting_first);
  console::write(out, "\n");
  console::write(out, greeting_second);
  console::write(out, "\n");
}

void answer(console::output& out, std::uint64_t n, bool is) {
  std::array<char, 20> digits;  // 2^64 − 1 has twenty decimal digits
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  console::write(out, {digits.data(), end});
  if (!is) console::write(out, negation);
  console::write(out, answer_end);
  console::write(out, "\n");
}

// The greeting and the answer sentence.
#include "dialogue/dialogue.hpp"

#include <algorithm>
#include <array>
#include <charconv>

void greet(console::output& out) {
  console::write(out, greeting_first);
  console::write(out, "\n");
  console::write(out, greeting_second);
  console::write(out, "\n");
}

// The sentence is put together here and written at once: its pieces reach
// the stream together in any case, and one write is cheaper than four.
void answer(console::output& out, std::uint64_t n, bool is) {
  // Twenty digits of 2^64 − 1, the negation, the end and a line end.
  std::array<char, 20 + negation.size() + answer_end.size() + 1> sentence;
  char* end = std::to_chars(sentence.data(), sentence.data() + 20, n).ptr;
  if (!is) end = std::ranges::copy(negation, end).out;
  end = std::ranges::copy(answer_end, end).out;
  *end++ = '\n';
  console::write(out, {sentence.data(), end});
}

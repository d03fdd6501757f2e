// The greeting and the answer sentence.
#include "dialogue/dialogue.hpp"

#include <array>
#include <charconv>
#include <cstring>

void greet(console::output& out) {
  console::write(out, greeting_first);
  console::write(out, "\n");
  console::write(out, greeting_second);
  console::write(out, "\n");
}

namespace {

constexpr std::size_t max_digits = 20;  // of 2^64 − 1

// Copies text to out and returns the end of the copy. memcpy, as the texts
// have constant sizes: a copy loop would go byte by byte.
char* append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

// The sentence is put together here and written at once: its pieces reach
// the stream together in any case, and one write is cheaper than four.
void answer(console::output& out, std::uint64_t n, bool is) {
  std::array<char, max_digits + negation.size() + answer_end.size() + 1> sentence;
  char* end = std::to_chars(sentence.data(), sentence.data() + max_digits, n).ptr;
  if (!is) end = append(end, negation);
  end = append(end, answer_end);
  end = append(end, "\n");
  console::write(out, {sentence.data(), end});
}

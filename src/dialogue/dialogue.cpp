// The greeting and the answer sentence.
#include "dialogue/dialogue.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

void greet(console::output& out) {
  console::write(out, greeting_first);
  console::write(out, "\n");
  console::write(out, greeting_second);
  console::write(out, "\n");
}

namespace {

constexpr std::size_t max_digits = 20;  // of 2^64 − 1

// The two digits of each value below 100.
constexpr auto digit_pairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
  }
  return pairs;
}();

// 10^i for each i below max_digits.
constexpr auto powers_of_10 = [] {
  std::array<std::uint64_t, max_digits> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The number of decimal digits of n, 0 having one. 1233/4096 is log10 2 to
// four places, which makes the guess, from the bit count, at most one short.
std::size_t digit_count(std::uint64_t n) {
  const std::uint64_t m = n | 1;  // the same count, and never 0
  const auto guess = static_cast<std::size_t>(std::bit_width(m)) * 1233 >> 12;
  return guess + (m >= powers_of_10[guess]);
}

// Writes v < 10^4 as four digits, with leading zeros.
void write_four_digits(char* out, std::uint32_t v) {
  std::memcpy(out, digit_pairs[v / 100].data(), 2);
  std::memcpy(out + 2, digit_pairs[v % 100].data(), 2);
}

// Writes n as max_digits digits, with leading zeros. The value is cut into
// pieces of four digits first, and the pieces, which do not wait on one
// another, are converted side by side: twice as fast as two digits at a
// time, each step waiting for the division before it.
void write_all_digits(char* out, std::uint64_t n) {
  // Pieces below 10^8 are held in 32 bits, which index the table on a
  // 32-bit target too.
  const std::uint64_t high = n / 100'000'000;
  const auto low = static_cast<std::uint32_t>(n % 100'000'000);
  const auto top = static_cast<std::uint32_t>(high / 100'000'000);  // below 10^4, as n < 10^20
  const auto middle = static_cast<std::uint32_t>(high % 100'000'000);
  write_four_digits(out, top);
  write_four_digits(out + 4, middle / 10'000);
  write_four_digits(out + 8, middle % 10'000);
  write_four_digits(out + 12, low / 10'000);
  write_four_digits(out + 16, low % 10'000);
}

// Copies text to out and returns the end of the copy. memcpy, as the texts
// have constant sizes: a copy loop would go byte by byte.
char* append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

// The sentence is put together here and written at once: its pieces reach
// the stream together in any case, and one write is cheaper than four. It
// starts at the first significant digit of n.
void answer(console::output& out, std::uint64_t n, bool is) {
  std::array<char, max_digits + negation.size() + answer_end.size() + 1> sentence;
  write_all_digits(sentence.data(), n);
  char* end = sentence.data() + max_digits;
  if (!is) end = append(end, negation);
  end = append(end, answer_end);
  end = append(end, "\n");
  const char* first = sentence.data() + (max_digits - digit_count(n));
  console::write(out, {first, end});
}

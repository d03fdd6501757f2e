// Console text handed on from UTF-16 to UTF-8, and the end-of-input key.
#include "console/console_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "preconditions.hpp"

namespace {

// Hands on each read in turn, as the console delivers them, and returns the
// bytes of all of them together.
std::string hand_on(const std::vector<std::u16string>& reads) {
  console::typed_text text;
  std::string bytes;
  for (const auto& units : reads) {
    std::array<char, console::read_size> buffer;
    EXPECT_LE(units.size(), console::max_units_for(buffer.size()));
    bytes.append(buffer.data(), console::to_utf8(text, units, buffer));
  }
  return bytes;
}

TEST(to_utf8, encodes_every_length_of_character) {
  struct text_case {
    std::vector<std::u16string> reads;
    std::string bytes;
  };
  const text_case cases[] = {
      {{u"17\r\n"}, "17\r\n"},
      {{u"\u0105\u0119\u015B"}, "\xC4\x85\xC4\x99\xC5\x9B"},  // ą ę ś: two bytes each
      {{u"\u0416"}, "\xD0\x96"},                              // Ж: two
      {{u"\u20AC"}, "\xE2\x82\xAC"},                          // €: three
      {{u"\U0001F600"}, "\xF0\x9F\x98\x80"},                  // a surrogate pair: four
      // The last character of each length and the first of the next.
      {{u"\u007F\u0080"}, "\x7F\xC2\x80"},
      {{u"\u07FF\u0800"}, "\xDF\xBF\xE0\xA0\x80"},
      {{u"\uFFFF\U00010000"}, "\xEF\xBF\xBF\xF0\x90\x80\x80"},
      {{u"\U0010FFFF"}, "\xF4\x8F\xBF\xBF"},
      // The units just below and above the surrogates are characters.
      {{u"\uD7FF\uE000\uFFFF"}, "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
      // The pair split between two reads still makes one character.
      {{u"1\xD83D", u"\xDE00\r\n"}, "1\xF0\x9F\x98\x80\r\n"},
      // Halves without a partner become U+FFFD.
      {{u"\xD83D"
        u"7"},
       "\xEF\xBF\xBD"
       "7"},
      {{u"\xDE00"}, "\xEF\xBF\xBD"},
      {{u"\xDFFF"}, "\xEF\xBF\xBD"},  // the last second half
      {{u"\xD83D", u"\xD83D\xDE00"}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(hand_on(c.reads), c.bytes);
}

// For every size of buffer, the most units to read is the largest count
// whose bytes surely fit.
TEST(max_units_for, is_the_most_that_fits) {
  for (std::size_t bytes = 3; bytes < 100; ++bytes) {
    const std::size_t units = console::max_units_for(bytes);
    EXPECT_LE(console::max_utf8_for(units), bytes) << bytes;
    EXPECT_GT(console::max_utf8_for(units + 1), bytes) << bytes;
  }
}

// The largest read fits the reader's buffer whatever it holds. The most
// bytes come from a first half held over from the read before that the
// read does not complete: U+FFFD, then every unit of the widest kind in the
// basic plane. The buffer is exactly as large as the reader's, on the heap,
// where AddressSanitizer sees a byte written past its end.
TEST(to_utf8, fills_at_most_the_buffer) {
  constexpr std::size_t units = console::max_units_for(console::read_size);
  console::typed_text text;
  std::vector<char> buffer(console::read_size);
  EXPECT_EQ(console::to_utf8(text, u"\xD83D", buffer), 0u);
  const std::size_t size = console::to_utf8(text, std::u16string(units, u'\u20AC'), buffer);
  EXPECT_EQ(size, console::max_utf8_for(units));
  EXPECT_LE(size, buffer.size());
  EXPECT_EQ(std::string(buffer.data(), 6), "\xEF\xBF\xBD\xE2\x82\xAC");
}

// Shown text is cut into pieces that split no character. A piece of 8 bytes
// at most meets the last and first character of each UTF-8 length as its
// 8th byte, or inside it.
TEST(whole_characters, never_splits_a_character) {
  struct piece_case {
    std::string text;
    std::size_t piece;
  };
  const std::string a7(7, 'a');
  const std::string a6(6, 'a');
  const std::string a5(5, 'a');
  const piece_case cases[] = {
      {"abc", 3},                    // text that fits is taken whole
      {a7 + "zz", 8},                // ASCII is cut anywhere
      {a7 + "\x7Fz", 8},             // U+007F: one byte
      {a7 + "\xC2\x80", 7},          // U+0080: two bytes, the first the 8th
      {a6 + "\xDF\xBFz", 8},         // U+07FF, whole within the piece
      {a6 + "\xE0\xA0\x80", 6},      // U+0800: three bytes, cut after the 7th
      {a7 + "\xE0\xA0\x80", 7},      // or the 8th
      {a5 + "\xEF\xBF\xBFz", 8},     // U+FFFF, whole within the piece
      {a5 + "\xF0\x90\x80\x80", 5},  // U+10000: four bytes, cut after the 6th
      {a6 + "\xF0\x90\x80\x80", 6},  // the 7th
      {a7 + "\xF4\x8F\xBF\xBF", 7},  // or the 8th (U+10FFFF)
      {std::string(9, '\x80'), 8},   // no character starts: cut at the size all the same
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::whole_characters(c.text, 8), c.piece) << c.text.size() << " bytes";
  }
  // Text of exactly the piece's size is whole: the byte after it, here a
  // continuation byte, is not the text's.
  const std::string longer = a6 + "\xC4\x85\x85";
  EXPECT_EQ(console::whole_characters(std::string_view(longer).substr(0, 8), 8), 8u);
}

TEST(is_end_of_input, only_ctrl_z_at_the_start_of_a_line) {
  console::typed_text text;
  std::array<char, console::read_size> buffer;
  EXPECT_TRUE(console::is_end_of_input(text, u"\x1A\r\n"));  // first thing typed
  EXPECT_FALSE(console::is_end_of_input(text, u"12\x1A\r\n"));
  EXPECT_FALSE(console::is_end_of_input(text, u""));

  console::to_utf8(text, u"5\r\n", buffer);
  // A read of nothing leaves the line as it was.
  EXPECT_EQ(console::to_utf8(text, u"", buffer), 0u);
  EXPECT_TRUE(console::is_end_of_input(text, u"\x1A\r\n"));
  // A line longer than one read: its next piece does not start a line.
  console::to_utf8(text, u"123", buffer);
  EXPECT_FALSE(console::is_end_of_input(text, u"\x1A\r\n"));
  EXPECT_FALSE(console::is_end_of_input(text, u""));
}

TEST(console_text, preconditions) {
  std::array<char, 8> out{};
  expect_each_stops({
      {[] { console::max_units_for(2); }, "max_units_for", "bytes >= 3"},
      {[&] {
         console::typed_text text;
         console::to_utf8(text, u"ab", std::span<char>(out));  // 2 units may need 9 bytes
       },
       "to_utf8", "out.size() >= max_utf8_for(units.size())"},
      {[] { console::whole_characters("abc", 0); }, "whole_characters", "most >= 1"},
  });
}

}  // namespace

/*
 * Turns UTF-16 units into UTF-8 and finds where UTF-8 text can be cut. Successive reads are linked
 * only through typed_text: to_utf8 updates it and is_end_of_input consults it, so a read must be
 * tested for end of input before it is converted. whole_characters keeps no state.
 */
#include "console/console_text.hpp"

namespace console {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes code point c in UTF-8 at out; returns the bytes written.
std::size_t encode(char32_t c, char* out) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = byte(0xC0 | (c >> 6));
    out[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = byte(0xE0 | (c >> 12));
    out[1] = byte(0x80 | ((c >> 6) & 0x3F));
    out[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (c >> 18));
  out[1] = byte(0x80 | ((c >> 12) & 0x3F));
  out[2] = byte(0x80 | ((c >> 6) & 0x3F));
  out[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

std::size_t to_utf8(typed_text& text, std::u16string_view units, std::span<char> out) {
  PIERWSZA_PRECONDITION(out.size() >= max_utf8_for(units.size()));
  std::size_t size = 0;
  for (const char16_t u : units) {
    if (text.high_surrogate != 0) {
      if (is_low_surrogate(u)) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        const char32_t c =
            0x10000 + ((char32_t{text.high_surrogate} - 0xD800) << 10) + (u - 0xDC00);
        text.high_surrogate = 0;
        size += encode(c, out.data() + size);
        continue;
      }
      // The held half is given up, but u still has to be handled below, perhaps as a new first
      // half.
      text.high_surrogate = 0;
      size += encode(replacement_character, out.data() + size);
    }
    if (is_high_surrogate(u)) {
      text.high_surrogate = u;
    } else {
      size += encode(is_low_surrogate(u) ? replacement_character : char32_t{u}, out.data() + size);
    }
  }
  // An empty read leaves the line state as it was.
  if (!units.empty()) text.at_line_start = units.back() == u'\n';
  return size;
}

std::size_t whole_characters(std::string_view text, std::size_t most) {
  PIERWSZA_PRECONDITION(most >= 1);
  if (text.size() <= most) return text.size();
  const auto is_continuation = [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  };
  // text[cut] is the first byte left out; a continuation byte there means the cut splits a
  // character. For 61 C4 85 and most 2, cut drops to 1.
  std::size_t cut = most;
  while (cut > 0 && is_continuation(text[cut])) --cut;
  return cut > 0 ? cut : most;
}

bool is_end_of_input(const typed_text& text, std::u16string_view units) {
  return text.at_line_start && !units.empty() && units.front() == u'\x1A';
}

}  // namespace console

// Text on a Windows console: typed text arrives in UTF-16 and goes on in
// UTF-8; shown text is cut into pieces for the console's UTF-16. Plain
// functions with no system calls, so they build and run everywhere.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "contract/precondition.hpp"

namespace console {

// What typed text carries from one console read to the next.
struct typed_text {
  char16_t high_surrogate = 0;  // first half of a character whose second half is yet to come
  bool at_line_start = true;    // whether the text so far ended a line
};

// The most UTF-8 bytes that a read of `units` units becomes. Each unit
// brings at most three, a pair four for its two; the first unit may bring
// three more, U+FFFD for a first half held over from the read before that
// it does not complete.
constexpr std::size_t max_utf8_for(std::size_t units) { return 3 * units + 3; }

// The most units to read for a buffer of `bytes` bytes, at least 3.
constexpr std::size_t max_units_for(std::size_t bytes) {
  PIERWSZA_PRECONDITION(bytes >= 3);
  return (bytes - 3) / 3;
}

// Writes units in UTF-8 to out and returns the number of bytes written; out
// holds at least max_utf8_for(units.size()) bytes. A surrogate pair split
// between two calls comes out whole with the second one: its first half
// waits in text. A half without its partner becomes U+FFFD.
std::size_t to_utf8(typed_text& text, std::u16string_view units, std::span<char> out);

// Whether a console read of units is the end of input: Ctrl+Z (U+001A) typed
// at the start of a line.
bool is_end_of_input(const typed_text& text, std::u16string_view units);

// The bytes of the longest start of UTF-8 text, at most `most`, at least 1,
// that splits no character, so that each piece converts on its own. Text
// that fits is taken whole; a start made only of continuation bytes, which
// no character could begin, is cut at `most` all the same.
std::size_t whole_characters(std::string_view text, std::size_t most);

}  // namespace console

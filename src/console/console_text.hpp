// Text typed on a Windows console: it arrives in UTF-16 and goes on in UTF-8.
// Plain functions with no system calls, so they build and run everywhere.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console/console.hpp"

namespace console {

// Most UTF-8 bytes that one UTF-16 unit becomes: three for a character of
// the basic plane, and four for the two units of a surrogate pair.
inline constexpr std::size_t max_utf8_per_utf16 = 3;

// The most units to convert into a buffer of `bytes` bytes: one byte is kept
// for a first half left over from the previous read, which brings four bytes
// with the one unit that completes it.
constexpr std::size_t max_units_for(std::size_t bytes) { return (bytes - 1) / max_utf8_per_utf16; }

// Writes units in UTF-8 to out and returns the number of bytes written; out
// holds at least max_utf8_per_utf16 · units.size() + 1 bytes. A surrogate
// pair split between two calls comes out whole with the second one: its
// first half waits in in. A half without its partner becomes U+FFFD.
std::size_t to_utf8(input& in, std::u16string_view units, std::span<char> out);

// Whether a console read of units is the end of input: Ctrl+Z (U+001A) typed
// at the start of a line.
bool is_end_of_input(const input& in, std::u16string_view units);

}  // namespace console

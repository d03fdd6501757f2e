// The number reader: one line of standard input turned into an unsigned
// 64-bit value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.hpp"

// Written to the notice channel when a read ends before a line end.
inline constexpr std::string_view input_error_notice = "INPUT ERROR!\n";

// A buffered reader over the input stream that lives as long as the
// dialogue, so bytes read ahead of one line stay for the next call.
struct line_reader {
  // Fills the buffer with at most its size of bytes from the stream.
  std::function<console::read_result(std::span<char>)> read;
  // Takes the notice that a line ended without a line end.
  std::function<void(std::string_view)> report;

  std::array<char, 4096> buffer{};
  std::size_t begin = 0;  // first byte not yet consumed
  std::size_t end = 0;    // one past the last byte read
  // Becomes end or error once the stream has stopped; it is not read again.
  console::read_status status = console::read_status::data;
};

// Reads the next line and returns its value: each byte up to the first CR,
// the first LF or the end of the bytes received adds its value minus 48 to
// ten times the value so far, modulo 2^64. The rest of the line up to its LF
// is skipped without being stored. When the stream stops before a LF the
// notice goes to reader.report first; if no byte of the line had arrived,
// there is no value, and reader.status tells whether the input ended or
// failed.
std::optional<std::uint64_t> input_uint(line_reader& reader);

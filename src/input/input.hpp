// The number reader: one line of standard input turned into an unsigned
// 64-bit value.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "contract/precondition.hpp"

// Written to standard error when a read ends before a line end.
inline constexpr std::string_view input_error_notice = "INPUT ERROR!\n";

// Where the reader's bytes come from: console::input, or a stand-in in
// tests. read fills a buffer as console::read does; report takes the notice.
template <class Source>
concept byte_source = requires(Source& source, std::span<char> buffer, std::string_view notice) {
  { read(source, buffer) } -> std::same_as<console::read_result>;
  report(source, notice);
};

// A buffered reader over the input stream that lives as long as the
// dialogue, so bytes read ahead of one line stay for the next call.
struct line_reader {
  std::array<char, console::read_size> buffer{};
  std::size_t begin = 0;  // first byte not yet consumed
  std::size_t end = 0;    // one past the last byte read
  // Becomes end or error once the stream has stopped; it is not read again.
  console::read_status status = console::read_status::data;
};

// Folds bytes into n, each as n·10 + byte − 48 modulo 2^64, up to the first
// CR; false once a CR has ended the number.
bool fold_digits(std::uint64_t& n, std::string_view bytes);

// Makes unread bytes available in reader; false once the stream has
// stopped, after which it is not read again: a terminal would wait for more
// typing after its end-of-input key.
template <byte_source Source>
bool refill(Source& source, line_reader& reader) {
  if (reader.status != console::read_status::data) return false;
  const console::read_result r = read(source, std::span<char>(reader.buffer));
  // What the reader needs of its source: bytes with data and only then, and
  // no more than the buffer holds.
  PIERWSZA_PRECONDITION((r.status == console::read_status::data) == (r.size > 0) &&
                        r.size <= reader.buffer.size());
  if (r.status != console::read_status::data) {
    reader.status = r.status;
    return false;
  }
  reader.begin = 0;
  reader.end = r.size;
  return true;
}

// Reads the next line from source and returns its value: each byte up to the
// first CR, the first LF or the end of the bytes received, as fold_digits
// takes it. The rest of the line up to its LF is skipped without being
// stored. When the stream stops before a LF the notice goes to source
// first; if no byte of the line had arrived, there is no value, and
// reader.status tells whether the input ended or failed.
template <byte_source Source>
std::optional<std::uint64_t> input_uint(Source& source, line_reader& reader) {
  std::uint64_t n = 0;
  bool in_number = true;  // until a CR ends the number
  bool received = false;  // whether any byte of this line arrived
  for (;;) {
    if (reader.begin == reader.end && !refill(source, reader)) {
      report(source, input_error_notice);
      if (!received) return std::nullopt;
      return n;
    }
    received = true;
    const char* first = reader.buffer.data() + reader.begin;
    const std::size_t available = reader.end - reader.begin;
    const auto* lf = static_cast<const char*>(std::memchr(first, '\n', available));
    const std::size_t length = lf ? static_cast<std::size_t>(lf - first) : available;
    if (in_number) in_number = fold_digits(n, {first, length});
    if (lf) {
      reader.begin += length + 1;
      return n;
    }
    reader.begin = reader.end;
  }
}

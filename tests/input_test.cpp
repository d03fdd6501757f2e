// The number reader over a scripted stream: how lines become values, and
// that no byte is lost, invented or read past the end.
#include "input/input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "line_rule.hpp"
#include "preconditions.hpp"

namespace {

using console::read_status;

// A stream that delivers `chunks` one per read (split further where a chunk
// is larger than the read asks for), then stops with `last`; it keeps what
// the reader did with it.
struct scripted_stream {
  std::vector<std::string> chunks;
  read_status last = read_status::end;
  std::size_t next = 0;            // the chunk that the next read takes from
  int calls = 0;                   // reads asked for, including those that found the end
  std::vector<std::size_t> reads;  // the size of each read that delivered bytes
  int notices = 0;
};

console::read_result read(scripted_stream& s, std::span<char> buffer) {
  ++s.calls;
  if (s.next == s.chunks.size()) return {s.last, 0};
  std::string& chunk = s.chunks[s.next];
  const std::size_t size = std::min(chunk.size(), buffer.size());
  std::copy_n(chunk.begin(), size, buffer.begin());
  chunk.erase(0, size);
  if (chunk.empty()) ++s.next;
  s.reads.push_back(size);
  return {read_status::data, size};
}

void report(scripted_stream& s, std::string_view notice) {
  EXPECT_EQ(notice, input_error_notice);
  ++s.notices;
}

// What the reader gave for a whole stream: one value per call until it had
// none, and how the stream ended.
struct transcript {
  std::vector<std::uint64_t> values;
  read_status status = read_status::data;
  scripted_stream stream;
};

transcript read_stream(std::vector<std::string> chunks, read_status last = read_status::end) {
  transcript t;
  t.stream.chunks = std::move(chunks);
  t.stream.last = last;
  // A stream of k bytes has at most k + 1 lines; more calls would mean a loop.
  std::size_t bytes = 0;
  for (const auto& chunk : t.stream.chunks) bytes += chunk.size();
  line_reader reader;
  while (const std::optional<std::uint64_t> n = input_uint(t.stream, reader)) {
    t.values.push_back(*n);
    if (t.values.size() > bytes + 1) {
      ADD_FAILURE() << "the reader does not stop";
      break;
    }
  }
  t.status = reader.status;
  return t;
}

// One line typed on a console, ended by Enter (CR LF).
std::uint64_t value_of_line(const std::string& line) {
  const transcript t = read_stream({line + "\r\n"});
  EXPECT_EQ(t.values.size(), 1u) << line;
  return t.values.empty() ? 0 : t.values.front();
}

TEST(input_uint, converts_each_byte_as_its_value_minus_48) {
  struct line_case {
    std::string line;
    std::uint64_t n;
  };
  const line_case cases[] = {
      {"", 0},
      {"0", 0},
      {"007", 7},
      {"17", 17},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0},  // 2^64 wraps
      {"18446744073709551617", 1},
      {"a", 49},
      {" 7", UINT64_MAX - 152},  // a space lowers the value by 16, below zero
      {"-1", UINT64_MAX - 28},
      {"\xC4\x85", (196 - 48) * 10 + (133 - 48)},  // ą in UTF-8
      {"12\r34", 12},                              // bytes after the first CR do not count
  };
  for (const auto& c : cases) EXPECT_EQ(value_of_line(c.line), c.n) << c.line;
}

// Lines long enough to be taken several bytes at a time, of bytes of every
// kind, with a CR at each position in turn.
TEST(input_uint, long_lines_of_any_bytes_follow_the_rule) {
  const std::string bytes =
      "9\xFF 0a-\xC4\x85"
      "18446744073709551615"
      "\x01~/:";
  for (std::size_t cr = 0; cr <= bytes.size(); ++cr) {
    const std::string line = bytes.substr(0, cr) + '\r' + bytes.substr(cr);
    EXPECT_EQ(value_of_line(line), line_rule::value_of(line)) << "CR at " << cr;
  }
}

TEST(input_uint, line_ends_give_the_same_value) {
  for (const std::string stream : {"17\r\n", "17\n", "17", "17\r"}) {
    EXPECT_EQ(read_stream({stream}).values, std::vector<std::uint64_t>{17}) << stream;
  }
}

TEST(input_uint, keeps_every_line_of_one_read) {
  const transcript t = read_stream({"2\r\n3\n\n4\r\n5"});
  EXPECT_EQ(t.values, (std::vector<std::uint64_t>{2, 3, 0, 4, 5}));
  EXPECT_EQ(t.stream.notices, 2);  // the last line has no line end, then nothing came
  EXPECT_EQ(t.status, read_status::end);
}

TEST(input_uint, joins_a_line_split_across_reads) {
  const transcript t = read_stream({"1", "23", "\r", "\n45", "6\n"});
  EXPECT_EQ(t.values, (std::vector<std::uint64_t>{123, 456}));
  EXPECT_EQ(t.stream.notices, 1);
}

// Lines that straddle the end of the reader's buffer: the part read later
// continues the same number, and the bytes of the next line survive.
TEST(input_uint, keeps_lines_across_the_buffer_boundary) {
  constexpr std::size_t size = console::read_size;
  for (const std::size_t filler : {size - 6, size - 3, size - 2, size - 1, size}) {
    const std::string stream = std::string(filler - 1, '0') + "\n123456789\r\n8\n";
    const transcript t = read_stream({stream});
    EXPECT_EQ(t.values, (std::vector<std::uint64_t>{0, 123456789, 8})) << filler;
    EXPECT_TRUE(std::ranges::all_of(t.stream.reads, [](std::size_t r) { return r <= size; }));
  }
}

TEST(input_uint, skips_a_line_far_longer_than_the_buffer) {
  const std::string digits(1 << 20, '7');
  const transcript t = read_stream({"5\r" + digits + "\n", std::string(100'000, '0') + "11\n"});
  EXPECT_EQ(t.values, (std::vector<std::uint64_t>{5, 11}));
}

// A second, shorter read leaves older bytes in the buffer behind it; the
// conversion must stop at the bytes received.
TEST(input_uint, never_reads_past_the_bytes_received) {
  const transcript t = read_stream({"99999999\n", "7"});
  EXPECT_EQ(t.values, (std::vector<std::uint64_t>{99999999, 7}));
}

TEST(input_uint, ends_when_nothing_more_arrives) {
  const transcript empty = read_stream({});
  EXPECT_TRUE(empty.values.empty());
  EXPECT_EQ(empty.stream.notices, 1);
  EXPECT_EQ(empty.status, read_status::end);

  const transcript failed = read_stream({"4\n", "42"}, read_status::error);
  EXPECT_EQ(failed.values, (std::vector<std::uint64_t>{4, 42}));
  EXPECT_EQ(failed.stream.notices, 2);
  EXPECT_EQ(failed.status, read_status::error);
}

// Once the stream has stopped it is not read again: a terminal would wait
// for more typing after its end-of-input key.
TEST(input_uint, does_not_read_a_stopped_stream_again) {
  scripted_stream stream;
  line_reader reader;
  EXPECT_FALSE(input_uint(stream, reader));
  EXPECT_FALSE(input_uint(stream, reader));
  EXPECT_EQ(stream.calls, 1);
  EXPECT_EQ(stream.notices, 2);
}

// A source that answers every read with the same result, whatever it is.
struct fixed_source {
  console::read_result result;
};

console::read_result read(fixed_source& s, std::span<char> /*buffer*/) { return s.result; }

void report(fixed_source& /*s*/, std::string_view /*notice*/) {}

// What the reader needs of its source: bytes with data and only then, and
// no more than its buffer holds.
TEST(input_uint, preconditions) {
  constexpr std::string_view rule =
      "(r.status == console::read_status::data) == (r.size > 0) && r.size <= reader.buffer.size()";
  const auto read_from = [](console::read_result result) {
    return [result] {
      fixed_source source{result};
      line_reader reader;
      input_uint(source, reader);
    };
  };
  expect_each_stops({
      {read_from({read_status::end, 1}), "refill", rule},
      {read_from({read_status::data, 0}), "refill", rule},
      {read_from({read_status::data, console::read_size + 1}), "refill", rule},
  });
}

}  // namespace

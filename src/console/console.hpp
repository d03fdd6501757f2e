// The standard streams of the process. This layer is the only code that
// touches file descriptors or console handles; each platform has its own
// implementation behind this header.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace console {

// Why a read placed no bytes, or that it placed some.
enum class read_status { data, end, error };

// What one read of standard input gave.
struct read_result {
  read_status status;
  std::size_t size;  // bytes placed in the buffer; nonzero exactly when status is data
};

// Standard output, gathered until `flush`. Whoever writes to it flushes
// before waiting for input, before writing to standard error and before
// exiting; between those moments nobody can tell it from unbuffered output,
// and a long piped session costs one system call per buffer, not per text.
struct output {
  std::array<char, 65536> buffer;
  std::size_t size = 0;
};

// Appends text to the buffer of out, flushing first when it would not fit.
void write(output& out, std::string_view text);

// Hands everything gathered in out to standard output.
void flush(output& out);

// The raw streams, one implementation per platform.

// Writes all of text to standard output at once. A failed write is dropped:
// the dialogue goes on whether or not its output arrives.
void write_output(std::string_view text);

// Writes text to standard error as one unbuffered write; failures are dropped.
void write_error(std::string_view text);

// What standard input carries from one read to the next. Only a Windows
// console needs it: its text arrives in UTF-16 and is handed on in UTF-8.
struct input {
  char16_t high_surrogate = 0;  // first half of a character whose second half is yet to come
  bool at_line_start = true;    // whether the text so far ended a line
};

// Whether a read of standard input may wait: false for a regular file, whose
// reads return at once whatever its size, and true for a terminal, a pipe or
// anything else, which may wait for a user or another program.
bool input_may_wait();

// Reads at most buffer.size() bytes of standard input, blocking until there
// is at least one byte, the end of input, or an error. Interrupted reads are
// retried rather than reported.
read_result read_input(input& in, std::span<char> buffer);

}  // namespace console

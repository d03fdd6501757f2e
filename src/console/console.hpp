// The standard streams of the process. This layer is the only code that
// touches file descriptors or console handles; each platform has its own
// implementation behind this header.
//
// The layer keeps its own rules, as a tied stream of the standard library
// does, so that no caller has to remember them:
// - standard output is gathered, and flushed before a read of standard input
//   that may wait and before the notice on standard error;
// - the first write to standard output that fails for good ends the program
//   with output_error_notice on standard error and exit status 1, as no
//   answer the user asked for can reach the user any more;
// - at the end, standard output is flushed and closed, and a failure that
//   only the close reports is an output error too.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#ifdef _WIN32
#include "console/console_windows.hpp"
#else
#include "console/console_posix.hpp"
#endif

namespace console {

// The most bytes that one read of standard input delivers: the size of the
// line reader's buffer. Nothing outside the program sees it: any size of a
// few bytes or more gives the same answers.
inline constexpr std::size_t read_size = 4096;

// Written to standard error when standard output cannot be written.
inline constexpr std::string_view output_error_notice = "OUTPUT ERROR!\n";

// Standard output, gathered until it is flushed. Between the moments that
// flush it nobody can tell it from unbuffered output, and a long piped
// session costs one system call per buffer, not one per text.
struct output {
  std::array<char, 65536> buffer;
  std::size_t size = 0;
};

// Appends text to out, flushing first when it would not fit.
void write(output& out, std::string_view text);

// Hands everything gathered in out to standard output.
void flush(output& out);

// Flushes out and closes standard output, at the end of the dialogue: some
// file systems (NFS, or one with quotas) report a failed write only when the
// file is closed, and an answer lost so would otherwise go without a word.
// A failure ends the program as a failed write does. Nothing may be written
// to standard output afterwards.
void finish(output& out);

// Why a read placed no bytes, or that it placed some.
enum class read_status { data, end, error };

// What one read of standard input gave.
struct read_result {
  read_status status;
  std::size_t size;  // bytes placed in the buffer; nonzero exactly when status is data
};

// What a read that placed no bytes gives, for the reason why.
constexpr read_result no_bytes(read_status why) { return {why, 0}; }

// Standard input, tied to standard output.
struct input {
  output& tied;
  // False for a regular file, whose reads return at once whatever its size:
  // its answers then go out a whole buffer at a time. True for a terminal, a
  // pipe or anything else, which may wait for a user or another program.
  bool may_wait;
  platform_input state;  // what the platform carries from one read to the next
};

// Standard input, tied to out.
input tie_input(output& out);

// Reads at most buffer.size() bytes of standard input, at most read_size,
// blocking until there is at least one byte, the end of input, or an error.
// Interrupted reads are retried rather than reported.
read_result read(input& in, std::span<char> buffer);

// Writes notice to standard error unbuffered, after flushing the output
// tied to in; a failure to write it is ignored.
void report(input& in, std::string_view notice);

}  // namespace console

// The rules of the standard streams, on top of the platform's raw reads and
// writes.
#include "console/console.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/platform.hpp"

namespace console {
namespace {

// Ends the program when standard output cannot be written: going on would
// answer a user who can no longer see the answers, and endless input would
// keep the program busy for ever.
[[noreturn]] void output_failed() {
  platform::write_error(output_error_notice);
  std::exit(EXIT_FAILURE);
}

void write_output(std::string_view text) {
  if (!platform::write_output(text)) output_failed();
}

}  // namespace

void write(output& out, std::string_view text) {
  if (text.size() > out.buffer.size() - out.size) {
    flush(out);
    if (text.size() > out.buffer.size()) {
      write_output(text);
      return;
    }
  }
  std::memcpy(out.buffer.data() + out.size, text.data(), text.size());
  out.size += text.size();
}

void flush(output& out) {
  if (out.size == 0) return;
  write_output({out.buffer.data(), out.size});
  out.size = 0;
}

void finish(output& out) {
  flush(out);
  if (!platform::close_output()) output_failed();
}

input tie_input(output& out) { return {out, platform::input_may_wait(), {}}; }

read_result read(input& in, std::span<char> buffer) {
  if (in.may_wait) flush(in.tied);
  return platform::read_input(in.state, buffer.first(std::min(buffer.size(), read_size)));
}

void report(input& in, std::string_view notice) {
  flush(in.tied);
  platform::write_error(notice);
}

}  // namespace console

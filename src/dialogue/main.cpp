// pierwsza: tells whether each number typed is prime, in Polish.
//
// One reader serves the whole dialogue, so no line read ahead is lost, and
// output is gathered between the moments that need it on the stream: it is
// flushed before every read that may wait for the user, before the notice on
// standard error, and before the program exits. Reads of a regular file
// return at once, so a file's answers go out a whole buffer at a time.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/dialogue.hpp"
#include "input/input.hpp"
#include "primality/primality.hpp"

int main() {
  console::output out;
  console::input in;
  const bool input_may_wait = console::input_may_wait();
  line_reader reader{
      .read =
          [&out, &in, input_may_wait](std::span<char> buffer) {
            if (input_may_wait) console::flush(out);
            return console::read_input(in, buffer);
          },
      .report =
          [&out](std::string_view notice) {
            console::flush(out);
            console::write_error(notice);
          },
  };

  greet(out);
  for (;;) {
    console::write(out, prompt);
    const std::optional<std::uint64_t> n = input_uint(reader);
    if (!n) break;
    answer(out, *n, is_prime(*n));
  }
  console::flush(out);
  return reader.status == console::read_status::error ? EXIT_FAILURE : EXIT_SUCCESS;
}

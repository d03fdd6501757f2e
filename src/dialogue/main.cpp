// pierwsza: tells whether each number typed is prime, in Polish.
//
// One reader serves the whole dialogue, so no line read ahead is lost. The
// standard streams keep their own rules: the output is on the screen before
// the program waits for input, output that cannot be written ends the
// program, and so does output that cannot be stored when it is closed.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "console/console.hpp"
#include "dialogue/dialogue.hpp"
#include "input/input.hpp"
#include "primality/primality.hpp"

int main() {
  console::output out;
  console::input in = console::tie_input(out);
  line_reader reader;

  greet(out);
  for (;;) {
    console::write(out, prompt);
    const std::optional<std::uint64_t> n = input_uint(in, reader);
    if (!n) break;
    answer(out, *n, is_prime(*n));
  }
  console::finish(out);
  return reader.status == console::read_status::error ? EXIT_FAILURE : EXIT_SUCCESS;
}

// The raw standard streams, one implementation per platform. Only the
// layer's shared code calls them; it adds the rules of console.hpp.
#pragma once

#include <span>
#include <string_view>

#include "console/console.hpp"

namespace console::platform {

// Writes all of text to standard output, retrying interrupted and
// would-block writes; false when a write failed for good.
bool write_output(std::string_view text);

// Writes all of text to standard error, retrying as write_output does;
// failures are ignored.
void write_error(std::string_view text);

// Closes standard output once everything is written; false when the close
// reports a failure to store what was written.
bool close_output();

// Whether a read of standard input may wait (see input::may_wait).
bool input_may_wait();

// Reads at most buffer.size() bytes of standard input (see console::read).
read_result read_input(platform_input& state, std::span<char> buffer);

}  // namespace console::platform

// Running the built program as a child process, for end-to-end tests.
//
// Every wait has a bound: a program that neither takes input nor writes for
// patience() has stalled, and the test fails at once with a message that
// begins "stalled:" and says what it waited for, instead of holding the run
// until ctest's time-out. The program never outlives the test.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace process {

// How long the program may go without a sign of life (a byte taken or
// written, its exit) before it counts as stalled. Every step it takes lasts
// milliseconds, under Wine, qemu or the sanitizers too; but a program that
// another command runs (Wine's processes, qemu) was seen to take over 5 s
// just to start beside other builds (load 26 on two cores), so it gets 20.
std::chrono::seconds patience();

// What a finished run of the program gave.
struct outcome {
  std::string out;
  std::string err;  // empty when standard error went to standard output
  int status = -1;  // exit status, or -1 when the program did not exit normally
  // With options::nonblocking: whether the program slept while it waited for
  // its output pipe to take more, and for input, instead of spinning.
  bool slept_on_output = false;
  bool slept_on_input = false;
};

// Where the program's standard output goes.
enum class output_to {
  pipe,         // a pipe whose reader is the test
  full_device,  // /dev/full, where every write fails as on a full disk
  sealed_file,  // a file sealed against writing, where every write fails with EPERM
  closed,       // nowhere: the program starts with standard output closed
  gone_reader,  // a pipe whose reader has gone, with SIGPIPE ignored as a parent may leave it
};

struct options {
  bool close_stdin = false;    // start with standard input closed
  bool input_in_file = false;  // standard input a regular file holding the input, not a pipe
  // Send the input again and again, up to endless_input_bytes in all, as long
  // as the program reads: as good as endless to a program that must stop
  // after its first output, and a quick end, not a hang, for one that does
  // not.
  bool repeat_input = false;
  bool merge_stderr = false;  // standard error into the same pipe as standard output
  // Standard input and output pipes in nonblocking mode, as a parent may
  // leave them (the mode belongs to the pipe's end, shared with the parent).
  // Each makes the program wait at least once: its output pipe starts full,
  // and its input is held back until it has written what it had to write
  // and sleeps. A native program only: its state is read from /proc.
  bool nonblocking = false;
  output_to out = output_to::pipe;
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};  // NAME=value, added to the program's environment
  // When nonzero, the most heap and anonymous memory the program may take.
  std::size_t data_limit_bytes = 0;
};

// The command that starts the program: the words of PIERWSZA_COMMAND when
// it is set (such as "scripts/wine build-win/pierwsza.exe"), else the built
// program.
std::vector<std::string> command();

// The most bytes that repeat_input sends.
inline constexpr std::size_t endless_input_bytes = std::size_t{1} << 20;

// Runs the program with `input` on a pipe (or in a file) as standard input
// and its outputs on pipes, and waits for it to exit. A program that stalls
// is killed, and the test fails, saying what was sent and received. Under
// Wine, a run that met Wine's own fault is started again as harness.hpp
// says, the test's output naming the start and why.
outcome run(std::string_view input, const options& how = {});

// The program running in a pseudo-terminal of its own, as on a console.
// A program still running when its terminal goes out of scope is killed, so
// a test that fails half-way leaves no process behind.
struct terminal {
  int pid = -1;        // until the program has been waited for
  int master = -1;     // what the user types goes in here; what the screen shows comes out
  std::string screen;  // everything read from the terminal so far

  terminal() = default;
  terminal(terminal&& other) noexcept;
  terminal& operator=(terminal&&) = delete;
  ~terminal();
};

terminal start_in_terminal();

// The text a terminal shows, without its control sequences and CRs: what a
// console draws as a cursor movement still reads as the same text.
std::string visible(std::string_view screen);

// Reads from the terminal until its visible text holds `text` after
// position `from`; false, and the test fails saying what the screen shows,
// when the text has not appeared within patience().
bool wait_for(terminal& t, std::string_view text, std::size_t from = 0);

// Sends keys to the terminal as if typed.
void type(terminal& t, std::string_view keys);

// Closes the terminal, as closing a console window does.
void hang_up(terminal& t);

// Waits for the program to end and returns its exit status, 128 + the signal
// when a signal ended it, or -1, and the test fails, when it has not ended
// within patience().
int wait_exit(terminal& t);

// Whether the program under test is the native build, not one run through
// another command such as wine.
bool runs_natively();

// Whether the program under test is the Windows build, run by Wine (the
// first word of PIERWSZA_COMMAND names it), whose console is no terminal.
bool runs_under_wine();

}  // namespace process

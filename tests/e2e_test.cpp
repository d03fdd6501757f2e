// The built program, driven through real pipes and a pseudo-terminal:
// exact bytes on both streams and the exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.hpp"
#include "input/input.hpp"
#include "process.hpp"

namespace {

const std::string greeting =
    "Witaj. Zajmuj\u0119 si\u0119 sprawdzaniem liczb naturalnych pod k\u0105tem "
    "pierwszo\u015Bci.\n"
    "Wykonam poprawne sprawdzenie dla ka\u017Cdej warto\u015Bci mniejszej od 2^64-1,\n"
    " zapisanej tylko z u\u017Cyciem cyfr 0-9 i zatwierdzonej klawiszem {enter}.\n";
const std::string prompt = "Twoja liczba: ";
const std::string notice{input_error_notice};

std::string is_prime_line(const std::string& n) { return n + " jest liczb\u0105 pierwsz\u0105.\n"; }
std::string not_prime_line(const std::string& n) {
  return n + " nie jest liczb\u0105 pierwsz\u0105.\n";
}

// Standard input as a pipe, whose reads may wait, and as a regular file,
// whose reads never do: the program writes the same bytes either way.
const process::options pipe_and_file[] = {{}, {.input_in_file = true}};

std::string input_kind(const process::options& how) { return how.input_in_file ? "file" : "pipe"; }

struct session_case {
  const char* name;
  std::string input;
  std::string out;  // after the greeting
  std::string err;
  int status;
};

TEST(session, gives_exact_bytes_and_status) {
  const session_case cases[] = {
      {"empty input", "", prompt, notice, 0},
      {"one line", "17\n", prompt + is_prime_line("17") + prompt, notice, 0},
      // The last line is answered, then the next prompt meets the end too.
      {"no line end at the end", "17", prompt + is_prime_line("17") + prompt, notice + notice, 0},
      {"console lines",
       "0\r\n1\r\n2\r\n9223372036854775808\r\n18446744073709551615\r\n18446744073709551557\r\n",
       prompt + not_prime_line("0") + prompt + not_prime_line("1") + prompt + is_prime_line("2") +
           prompt + not_prime_line("9223372036854775808") + prompt +
           not_prime_line("18446744073709551615") + prompt + is_prime_line("18446744073709551557") +
           prompt,
       notice, 0},
      {"bytes that are not digits", "\r\na\n 7\r\n-1\n12\r34\n\xC4\x85\r\n",
       prompt + not_prime_line("0") + prompt + not_prime_line("49") + prompt +
           not_prime_line("18446744073709551463") + prompt +
           not_prime_line("18446744073709551587") + prompt + not_prime_line("12") + prompt +
           not_prime_line("1565") + prompt,
       notice, 0},
  };
  for (const auto& how : pipe_and_file) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from a " + input_kind(how));
      const process::outcome r = process::run(c.input, how);
      EXPECT_EQ(r.out, greeting + c.out);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.status, c.status);
    }
  }
}

// Everything written to standard output is on its way before the notice.
TEST(session, writes_the_notice_after_the_prompt) {
  for (process::options how : pipe_and_file) {
    SCOPED_TRACE(input_kind(how));
    how.merge_stderr = true;
    const process::outcome r = process::run("3", how);
    EXPECT_EQ(r.out, greeting + prompt + notice + is_prime_line("3") + prompt + notice);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(session, ends_with_status_1_when_input_is_closed) {
  const process::outcome r = process::run("", {.close_stdin = true});
  EXPECT_EQ(r.out, greeting + prompt);
  EXPECT_EQ(r.err, notice);
  EXPECT_EQ(r.status, 1);
}

// A parent may hand over its pipes in nonblocking mode, where a read finds no
// input yet and a write finds the pipe full. The program sleeps until each
// is ready, neither failing nor spinning, and loses nothing.
TEST(session, waits_asleep_on_nonblocking_pipes) {
  if (!process::runs_natively())
    GTEST_SKIP() << "the wait is seen in the program's own process state, which an emulator hides";
  const process::outcome r = process::run("17\n4\n", {.nonblocking = true});
  EXPECT_TRUE(r.slept_on_output);
  EXPECT_TRUE(r.slept_on_input);
  EXPECT_EQ(r.out, greeting + prompt + is_prime_line("17") + prompt + not_prime_line("4") + prompt);
  EXPECT_EQ(r.err, notice);
  EXPECT_EQ(r.status, 0);
}

// Output that cannot be written ends the program at once, with the notice
// and status 1: from a pipe, whose reads flush the output first; from a
// file, whose answers go out at the end; and from endless input, which
// must not keep the program running for ever.
TEST(session, ends_when_output_cannot_be_written) {
  struct sink_case {
    const char* name;
    process::output_to out;
  };
  const sink_case sinks[] = {
      {"output to a full device", process::output_to::full_device},
      {"output to a file sealed against writing", process::output_to::sealed_file},
      {"output closed", process::output_to::closed},
      {"output to a reader that has gone", process::output_to::gone_reader},
  };
  const process::options inputs[] = {{}, {.input_in_file = true}, {.repeat_input = true}};
  for (const auto& sink : sinks) {
    for (process::options how : inputs) {
      SCOPED_TRACE(std::string(sink.name) + (how.repeat_input ? ", endless input from a pipe"
                                                              : ", from a " + input_kind(how)));
      how.out = sink.out;
      const process::outcome r = process::run("17\n", how);
      EXPECT_EQ(r.err, console::output_error_notice);
      EXPECT_EQ(r.status, 1);
    }
  }
}

// A file system that stores data only when the file is closed (NFS, one with
// quotas) reports a failed write there: that is an output error too. The
// preloaded library makes the close of standard output fail so, after every
// answer has been written.
TEST(session, reports_an_output_error_that_only_the_close_reports) {
  if (!process::runs_natively())
    GTEST_SKIP() << "a preloaded library reaches only the native program";
  struct close_case {
    const char* name;
    int error;
    std::string err;
    int status;
  };
  const close_case cases[] = {
      // A write-back that failed, on any device, and over a quota.
      {"EIO", EIO, notice + std::string(console::output_error_notice), 1},
      {"EDQUOT", EDQUOT, notice + std::string(console::output_error_notice), 1},
      // A signal came during the close, which has closed the descriptor even
      // so: no failure, and no second close, which would fail with EBADF.
      {"EINTR", EINTR, notice, 0},
      // The descriptor is closed and the rest of the close goes on.
      {"EINPROGRESS", EINPROGRESS, notice, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const process::outcome r = process::run(
        "17\n", {.environment = {"LD_PRELOAD=" STREAM_HOOKS_PRELOAD,
                                 "PIERWSZA_TEST_CLOSE_ERROR=" + std::to_string(c.error)}});
    EXPECT_EQ(r.out, greeting + prompt + is_prime_line("17") + prompt);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// The program's calls on its standard streams, as the preloaded library
// logged them.
struct stream_calls {
  std::vector<std::size_t> writes;               // the bytes of each write, in order
  std::vector<std::size_t> written_before_read;  // for each read, the bytes written before it
};

stream_calls run_logged(const std::string& input, process::options how, process::outcome& r) {
  char path[] = "/tmp/pierwsza-streams-XXXXXX";
  ::close(::mkstemp(path));
  how.environment.push_back("LD_PRELOAD=" STREAM_HOOKS_PRELOAD);
  how.environment.push_back(std::string("PIERWSZA_TEST_STREAM_LOG=") + path);
  r = process::run(input, how);
  stream_calls calls;
  std::size_t written = 0;
  std::ifstream log(path);
  char what = 0;
  std::size_t bytes = 0;
  while (log >> what >> bytes) {
    if (what == 'w') {
      calls.writes.push_back(bytes);
      written += bytes;
    } else {
      calls.written_before_read.push_back(written);
    }
  }
  ::unlink(path);
  return calls;
}

// Answers reach the descriptor in as few writes as the output buffer allows.
// From a file, whose reads never wait, a write goes out only when the next
// text does not fit the buffer, and at the end. From a pipe, whose reads may
// wait, everything gathered goes out in one write before each read, so that
// the prompt is out before the program waits, and never between.
TEST(session, writes_as_seldom_as_the_buffer_allows) {
  if (!process::runs_natively())
    GTEST_SKIP() << "a preloaded library reaches only the native program";
  constexpr std::size_t buffer = std::tuple_size_v<decltype(console::output::buffer)>;
  // The longest text written at once: a sentence about a 20-digit value.
  const std::size_t longest_text = not_prime_line("18446744073709551615").size();
  for (const int lines : {1'000, 20'000}) {
    std::string input;
    for (int n = 1; n <= lines; ++n) input += std::to_string(n) + "\n";
    for (const auto& how : pipe_and_file) {
      SCOPED_TRACE(std::to_string(lines) + " lines from a " + input_kind(how));
      process::outcome r;
      const stream_calls calls = run_logged(input, how, r);
      ASSERT_EQ(r.status, 0);
      ASSERT_FALSE(calls.writes.empty());
      ASSERT_FALSE(calls.written_before_read.empty());
      EXPECT_EQ(std::accumulate(calls.writes.begin(), calls.writes.end(), std::size_t{0}),
                r.out.size());
      if (how.input_in_file) {
        // Every write but the last is a buffer that the next text did not fit.
        const std::size_t last = calls.writes.size() - 1;
        const auto short_write = std::find_if(
            calls.writes.begin(), calls.writes.begin() + static_cast<std::ptrdiff_t>(last),
            [&](std::size_t bytes) { return bytes <= buffer - longest_text; });
        const auto index = static_cast<std::size_t>(short_write - calls.writes.begin());
        EXPECT_EQ(index, last) << "write " << index << " of " << calls.writes.size() << " holds "
                               << calls.writes[index] << " bytes";
      } else {
        EXPECT_LE(calls.writes.size(), calls.written_before_read.size());
        for (const std::size_t written : calls.written_before_read) {
          EXPECT_TRUE(r.out.substr(0, written).ends_with(prompt)) << "at byte " << written;
        }
      }
    }
  }
}

TEST(session, ignores_arguments) {
  const process::outcome r = process::run("4\n", {.arguments = {"--help", "17"}});
  EXPECT_EQ(r.out, greeting + prompt + not_prime_line("4") + prompt);
  EXPECT_EQ(r.status, 0);
}

// Many lines arrive in reads that hold many lines each; every one of them is
// answered, in order, and the answers fill the output buffer many times.
void expect_every_line_answered_in_order(const process::options& how) {
  constexpr int count = 100'000;
  constexpr int primes_up_to_count = 9592;
  std::string input;
  for (int n = 1; n <= count; ++n) input += std::to_string(n) + "\n";
  const process::outcome r = process::run(input, how);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.out.compare(0, greeting.size(), greeting), 0);

  std::size_t at = greeting.size();
  int primes = 0;
  for (int n = 1; n <= count; ++n) {
    const std::string number = prompt + std::to_string(n);
    ASSERT_EQ(r.out.compare(at, number.size(), number), 0) << "line " << n;
    const std::size_t end = r.out.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "line " << n;
    const std::string line = r.out.substr(at + prompt.size(), end + 1 - at - prompt.size());
    if (line == is_prime_line(std::to_string(n))) {
      ++primes;
    } else {
      ASSERT_EQ(line, not_prime_line(std::to_string(n)));
    }
    at = end + 1;
  }
  EXPECT_EQ(primes, primes_up_to_count);
  EXPECT_EQ(r.out.substr(at), prompt);
}

TEST(session, answers_every_line_of_a_file_in_order) {
  for (const auto& how : pipe_and_file) {
    SCOPED_TRACE(input_kind(how));
    expect_every_line_answered_in_order(how);
  }
}

// The line is converted as it streams in, never gathered whole: with its
// heap held to a few MiB the program still answers a 64 MiB line.
TEST(session, runs_a_long_line_in_little_memory) {
  const std::string input = std::string(std::size_t{64} << 20, '0') + "17";
  process::options how;
  // The sanitizers reserve memory of their own, and so does another
  // platform's loader; the limit means something only for the plain build.
#if !defined(PIERWSZA_SANITIZE)
  if (process::runs_natively()) how.data_limit_bytes = std::size_t{4} << 20;
#endif
  const process::outcome r = process::run(input, how);
  EXPECT_EQ(r.out, greeting + prompt + is_prime_line("17") + prompt);
  EXPECT_EQ(r.status, 0);
}

// The program in a pseudo-terminal: the native build, or another build for
// Linux run by an emulator such as qemu-user, whose system calls reach the
// same terminal. The typed text is echoed on the screen, so answers are
// found after it.
constexpr const char* posix_only =
    "for a program on a POSIX terminal: the Windows console has a driver of its own, which types "
    "into a real console";

TEST(terminal, shows_the_prompt_before_input_and_answers_typed_lines) {
  if (process::runs_under_wine()) GTEST_SKIP() << posix_only;
  process::terminal t = process::start_in_terminal();
  // Nothing has been typed yet: the prompt must already be on the screen.
  ASSERT_TRUE(process::wait_for(t, "Twoja liczba:")) << t.screen;
  EXPECT_EQ(process::visible(t.screen).rfind(greeting, 0), 0u) << t.screen;

  std::size_t typed = process::visible(t.screen).size();
  process::type(t, "97\r");
  EXPECT_TRUE(
      process::wait_for(t, std::string("\n") + is_prime_line("97") + "Twoja liczba:", typed))
      << t.screen;
  // The two bytes of ą count by their values: (196 − 48) · 10 + (133 − 48).
  typed = process::visible(t.screen).size();
  process::type(t, "\u0105\r");
  EXPECT_TRUE(process::wait_for(t, std::string("\n") + not_prime_line("1565"), typed)) << t.screen;

  process::hang_up(t);
  EXPECT_NE(process::wait_exit(t), -1) << "still running after its terminal closed";
}

TEST(terminal, ends_at_the_end_of_input_key) {
  if (process::runs_under_wine()) GTEST_SKIP() << posix_only;
  process::terminal t = process::start_in_terminal();
  ASSERT_TRUE(process::wait_for(t, prompt)) << t.screen;
  process::type(t, "5\r\x04");  // a line, then the end-of-input key at the start of the next
  EXPECT_EQ(process::wait_exit(t), 0) << t.screen;
  EXPECT_NE(process::visible(t.screen).find(is_prime_line("5") + prompt + notice),
            std::string::npos)
      << t.screen;
}

}  // namespace

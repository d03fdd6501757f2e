#include "process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "harness.hpp"

namespace process {
namespace {

struct pipe_ends {
  int read = -1;
  int write = -1;
};

pipe_ends make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return {fds[0], fds[1]};
}

// An unnamed regular file holding text, open for reading from its start.
int make_file(std::string_view text) {
  char path[] = "/tmp/pierwsza-input-XXXXXX";
  const int fd = ::mkostemp(path, O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("mkostemp failed");
  ::unlink(path);
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) throw std::runtime_error("write failed");
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

using clock = std::chrono::steady_clock;

// Starts the program in this child process; a parent may leave SIGPIPE
// ignored, and the ignoring is inherited. The program is killed when the
// test ends, however it ends: even a test stopped by its time limit leaves
// no program behind.
[[noreturn]] void exec_child(const std::vector<std::string>& words, bool ignore_sigpipe = false,
                             const std::vector<std::string>& environment = {}) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  ::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
  for (const auto& variable : environment) {
    const std::size_t equals = variable.find('=');
    ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
  }
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Appends what is ready on fd to text; closes fd at its end. False when
// nothing came: an interrupted read.
bool drain(int& fd, std::string& text) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    ::close(fd);
    fd = -1;
  } else {
    return false;
  }
  return true;
}

// The end of text, for a message: its last few bytes, escaped.
std::string tail_of(std::string_view text) {
  constexpr std::size_t shown = 60;
  std::string escaped;
  for (const char c : text.substr(text.size() > shown ? text.size() - shown : 0)) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += c;
    }
  }
  return (text.size() > shown ? "\"…" : "\"") + escaped + "\"";
}

std::string seconds_of_patience() { return std::to_string(patience().count()) + " s"; }

// Fills the pipe that fd writes to, which is in nonblocking mode, with '#':
// whole pages, then single bytes into what is left. Returns the bytes
// written.
std::size_t fill_pipe(int fd) {
  const std::string page(4096, '#');
  std::size_t filled = 0;
  for (const std::size_t size : {page.size(), std::size_t{1}}) {
    while (::write(fd, page.data(), size) > 0) filled += size;
  }
  return filled;
}

// Whether process pid sleeps, waiting for an event: state S in
// /proc/PID/stat, which follows the command name in brackets.
bool is_asleep(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), {}};
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && stat.compare(name_end, 4, ") S ") == 0;
}

// The command set in PIERWSZA_COMMAND, or nothing when it is unset or empty.
const char* other_command() {
  const char* words = std::getenv("PIERWSZA_COMMAND");
  return words && *words ? words : nullptr;
}

// Adds to the screen what the terminal shows within timeout_ms; false when
// nothing came. The master reports EIO once the program has closed the
// terminal, and is closed then.
bool read_screen(terminal& t, int timeout_ms) {
  if (t.master < 0) return false;
  pollfd p{t.master, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  drain(t.master, t.screen);
  return true;
}

}  // namespace

std::vector<std::string> command() {
  if (const char* words = other_command()) {
    std::vector<std::string> result;
    std::istringstream in(words);
    for (std::string w; in >> w;) result.push_back(w);
    return result;
  }
  return {PIERWSZA_PATH};
}

namespace {

// One start of the program: what it gave, or why it stalled.
struct start_result {
  outcome result;
  std::string stalled;
};

start_result start_once(std::string_view input, const options& how) {
  // The child may exit before taking all of its input.
  ::signal(SIGPIPE, SIG_IGN);
  const pipe_ends in = make_pipe(), out = make_pipe(), err = make_pipe();
  const int file = how.input_in_file ? make_file(input) : -1;
  std::size_t filler = 0;
  if (how.nonblocking) {
    ::fcntl(in.read, F_SETFL, O_NONBLOCK);
    ::fcntl(out.write, F_SETFL, O_NONBLOCK);
    filler = fill_pipe(out.write);
  }
  // What the child reads: the file, the pipe, or nothing at all.
  const int child_stdin = how.close_stdin ? -1 : file >= 0 ? file : in.read;
  std::vector<std::string> words = command();
  words.insert(words.end(), how.arguments.begin(), how.arguments.end());
  // Output that the test does not read has no reader from the start: one
  // closed after the program started could still take its first writes.
  int from_out = out.read;
  if (how.out != output_to::pipe) {
    ::close(from_out);
    from_out = -1;
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    // A process group of its own, so that whatever it starts (Wine's
    // programs, an emulator's) is stopped with it.
    ::setpgid(0, 0);
    if (child_stdin >= 0) {
      ::dup2(child_stdin, STDIN_FILENO);
    } else {
      ::close(STDIN_FILENO);
    }
    if (how.out == output_to::full_device) {
      const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (full < 0) ::_exit(127);
      ::dup2(full, STDOUT_FILENO);
    } else if (how.out == output_to::sealed_file) {
      const int sealed = ::memfd_create("sealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
      if (sealed < 0 || ::fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE) != 0) ::_exit(127);
      ::dup2(sealed, STDOUT_FILENO);
    } else if (how.out == output_to::closed) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(out.write, STDOUT_FILENO);
    }
    ::dup2(how.merge_stderr ? out.write : err.write, STDERR_FILENO);
    if (how.data_limit_bytes != 0) {
      const rlimit limit{how.data_limit_bytes, how.data_limit_bytes};
      ::setrlimit(RLIMIT_DATA, &limit);
    }
    exec_child(words, how.out == output_to::gone_reader, how.environment);
  }
  if (file >= 0) ::close(file);
  ::close(in.read);
  ::close(out.write);
  ::close(err.write);
  int to_child = in.write, from_err = err.read;
  ::fcntl(to_child, F_SETFL, O_NONBLOCK);
  if (input.empty() || child_stdin != in.read) {
    ::close(to_child);
    to_child = -1;
  }
  const std::string_view all_input = input;
  std::size_t taken = 0;  // bytes of input the program has taken

  // Every byte taken or written is a sign of life; a program that gives none
  // for the whole of `patience` has stalled.
  outcome result;
  std::string stalled;
  auto last_sign = clock::now();
  const auto describe = [&](std::string_view what) {
    return std::string(harness::stalled) + "the program " + std::string(what) + "; it had taken " +
           std::to_string(taken) + " bytes of input (" +
           (to_child >= 0 ? "more to come" : "input closed") + ") and written " +
           std::to_string(result.out.size()) + " bytes to standard output, ending " +
           tail_of(result.out) + ", and " + std::to_string(result.err.size()) +
           " to standard error, ending " + tail_of(result.err);
  };
  if (how.nonblocking) {
    // Its first write meets the full pipe: the program has nothing else to
    // wait for. A program that spins instead never sleeps.
    for (const auto limit = clock::now() + patience(); !result.slept_on_output;) {
      if (clock::now() >= limit) break;
      result.slept_on_output = is_asleep(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Once the pipe takes its output, it writes all it has and asks for input:
    // asleep with nothing left to read, it waits for that.
    for (const auto limit = clock::now() + patience(); !result.slept_on_input && from_out >= 0;) {
      if (clock::now() >= limit) break;
      pollfd p{from_out, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        drain(from_out, result.out);
      } else {
        result.slept_on_input = is_asleep(pid);
      }
    }
    last_sign = clock::now();
  }
  while (from_out >= 0 || from_err >= 0) {
    if (clock::now() - last_sign >= patience()) {
      stalled = describe("neither took input nor wrote for " + seconds_of_patience());
      break;
    }
    pollfd fds[] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
    if (::poll(fds, 3, 100) < 0) continue;
    if (fds[0].revents) {
      const ssize_t sent = ::write(to_child, input.data(), input.size());
      if (sent > 0) {
        input.remove_prefix(static_cast<std::size_t>(sent));
        taken += static_cast<std::size_t>(sent);
        last_sign = clock::now();
      }
      if (input.empty() && how.repeat_input && taken < endless_input_bytes) input = all_input;
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) {
        ::close(to_child);
        to_child = -1;
      }
    }
    if (fds[1].revents && drain(from_out, result.out)) last_sign = clock::now();
    if (fds[2].revents && drain(from_err, result.err)) last_sign = clock::now();
  }
  for (int fd : {to_child, from_out, from_err}) {
    if (fd >= 0) ::close(fd);
  }

  // Its outputs closed, the program ends at once.
  int status = 0;
  while (stalled.empty() && ::waitpid(pid, &status, WNOHANG) == 0) {
    if (clock::now() - last_sign >= patience()) {
      stalled =
          describe("closed its output but had not exited " + seconds_of_patience() + " later");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (!stalled.empty()) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {result, stalled};
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The filler comes first; left in place when it does not, so that the
  // output shows what went wrong.
  if (result.out.compare(0, filler, std::string(filler, '#')) == 0) result.out.erase(0, filler);
  return {result, ""};
}

}  // namespace

outcome run(std::string_view input, const options& how) {
  for (int start = 1;; ++start) {
    start_result r = start_once(input, how);
    if (!r.stalled.empty()) ADD_FAILURE() << r.stalled;
    // Merged, both streams are in out: Wine's lines too.
    const outcome& o = r.result;
    const std::string fault = r.stalled.empty() && runs_under_wine()
                                  ? harness::wine_fault(o.status, how.merge_stderr ? "" : o.out,
                                                        how.merge_stderr ? o.out : o.err)
                                  : "";
    if (fault.empty()) return r.result;
    if (start == harness::most_starts) {
      ADD_FAILURE() << harness::faulted_every_start(fault);
      return r.result;
    }
    std::cout << harness::restarted(start, fault) << std::endl;
  }
}

terminal::terminal(terminal&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      master(std::exchange(other.master, -1)),
      screen(std::move(other.screen)) {}

terminal::~terminal() {
  if (pid > 0) {
    ::kill(-pid, SIGKILL);  // the session the terminal gave it, and all it started
    ::waitpid(pid, nullptr, 0);
  }
  hang_up(*this);
}

terminal start_in_terminal() {
  terminal t;
  const std::vector<std::string> words = command();
  t.pid = ::forkpty(&t.master, nullptr, nullptr, nullptr);
  if (t.pid < 0) throw std::runtime_error("forkpty failed");
  if (t.pid == 0) exec_child(words);
  return t;
}

std::string visible(std::string_view screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
      // A control sequence: parameters up to a final byte from @ to ~.
      for (i += 2; i < screen.size() && (screen[i] < '@' || screen[i] > '~'); ++i) {
      }
    } else if (screen[i] != '\r') {
      text += screen[i];
    }
  }
  return text;
}

bool wait_for(terminal& t, std::string_view text, std::size_t from) {
  const auto deadline = clock::now() + patience();
  while (visible(t.screen).find(text, from) == std::string::npos) {
    if (t.master < 0 || clock::now() >= deadline) {
      ADD_FAILURE() << harness::stalled << "waited " << seconds_of_patience()
                    << " for the terminal to show " << tail_of(text)
                    << (t.master < 0 ? ", but the program closed it" : "") << "; it shows "
                    << tail_of(visible(t.screen));
      return false;
    }
    read_screen(t, 100);
  }
  return true;
}

void type(terminal& t, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t sent = ::write(t.master, keys.data(), keys.size());
    if (sent < 0 && errno != EINTR) return;
    if (sent > 0) keys.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void hang_up(terminal& t) {
  if (t.master >= 0) ::close(t.master);
  t.master = -1;
}

bool runs_natively() { return other_command() == nullptr; }

std::chrono::seconds patience() {
  return runs_natively() ? std::chrono::seconds{5} : std::chrono::seconds{20};
}

bool runs_under_wine() {
  const std::vector<std::string> words = command();
  if (words.empty()) return false;
  const std::string_view program = words.front();
  return program.substr(program.rfind('/') + 1).starts_with("wine");
}

int wait_exit(terminal& t) {
  const auto deadline = clock::now() + patience();
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(t.pid, &status, WNOHANG)) == 0 && clock::now() < deadline) {
    if (t.master >= 0) {
      read_screen(t, 50);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (done == 0) {  // the terminal's end kills it
    ADD_FAILURE() << harness::stalled << "the program had not exited " << seconds_of_patience()
                  << " later; its terminal shows " << tail_of(visible(t.screen));
    return -1;
  }
  t.pid = -1;
  // What the program wrote just before it exited may still wait in the
  // terminal: read it until the terminal reports its end.
  while (read_screen(t, 1000)) {
  }
  hang_up(t);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace process

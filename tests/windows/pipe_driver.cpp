// Starts pierwsza.exe with its standard streams on pipes as parent programs
// leave them: named pipes in nonblocking mode (PIPE_NOWAIT), as the MSYS2
// runtime, Python's os.set_blocking and libdispatch set them, and an
// ordinary pipe whose writer writes zero bytes. The program
// must wait for a slow or late partner as it waits on a blocking pipe, and
// stop only when the pipe breaks.
//
// While the program waits for an idle partner it must sleep: a case fails
// when the program uses more than a tenth of the processor over a pause of
// its partner. Every wait of the driver has a bound; a case that stalls
// fails within seconds, saying what it waited for and what the pipes held.
//
// Usage: pipe_driver PATH-TO-pierwsza.exe > report
// Prints one line per case and a summary; exits with 1 when any case fails.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dialogue/dialogue.hpp"
#include "driver.hpp"
#include "harness.hpp"
#include "input/input.hpp"
#include "line_rule.hpp"
#include "slow_trial_division.hpp"

namespace {

// The buffer of each nonblocking pipe: far smaller than the program's output
// and its 64 KiB writes, so the pipe is full again and again.
constexpr DWORD small_buffer = 4096;

// The slow reader takes at most one piece of this size per millisecond.
constexpr DWORD drain_piece = 1024;

// How long a partner stays idle while the program waits for it, and the
// most the program may do meanwhile, far from both what it does and what a
// fault makes it do. Asleep between tries, its pause doubling from 1 ms to
// 50 ms, it uses at most 1% of the processor and its thread gives it up 35
// to 90 times in the second (measured under Wine 8, whose every call to its
// server counts too); trying without a pause, it uses a fifth of the
// processor or more (the rest going to Wine's server); pausing 1 ms without
// doubling, it gives it up 1,500 to 3,800 times.
constexpr DWORD pause_ms = 1000;
constexpr double most_busy_share = 0.10;
constexpr unsigned long long most_wake_ups = 400;

// ---- Expected bytes ---------------------------------------------------------

struct streams {
  std::string out;
  std::string err;
};

std::string answer_line(std::uint64_t n) {
  const bool prime = is_prime_by_trial_division(n);
  return std::to_string(n) + std::string(prime ? "" : negation) + std::string(answer_end) + "\n";
}

// What a normal run of the program writes when its whole input is `input`.
streams expected_run(std::string_view input) {
  const line_rule::stream_values s = line_rule::read_all(input);
  streams e;
  e.out = std::string(greeting_first) + "\n" + std::string(greeting_second) + "\n";
  for (const std::uint64_t n : s.values) e.out += std::string(prompt) + answer_line(n);
  e.out += prompt;
  for (int i = 0; i < s.notices; ++i) e.err += input_error_notice;
  return e;
}

// Where got first differs from expected, for the report; empty when equal.
std::string difference(std::string_view what, const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  std::string why = std::string(what) + ": " + std::to_string(got.size()) + " bytes of " +
                    std::to_string(expected.size()) + " expected, first difference at byte " +
                    std::to_string(at);
  if (got.size() < 200) why += " (\"" + got + "\")";
  return why;
}

// ---- Pipes and the program --------------------------------------------------

// The end of a pipe that the driver keeps, and the end the program gets,
// which it inherits.
struct pipe_ends {
  HANDLE ours = INVALID_HANDLE_VALUE;
  HANDLE theirs = INVALID_HANDLE_VALUE;
};

void close(HANDLE& h) {
  if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
}

void close(pipe_ends& p) {
  close(p.ours);
  close(p.theirs);
}

SECURITY_ATTRIBUTES inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// Which way the program's end of a pipe goes.
enum class program_end { reads, writes };

// A named pipe of the given type (bytes or messages) whose client end, set
// to client_mode here, is the program's; the driver keeps the server end,
// in server_wait mode.
std::optional<pipe_ends> named_pipe(program_end end, int id, DWORD type, DWORD server_wait,
                                    DWORD client_mode) {
  const std::wstring name = L"\\\\.\\pipe\\pierwsza-test-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(id);
  const bool writes = end == program_end::writes;
  pipe_ends p;
  p.ours = CreateNamedPipeW(name.c_str(), writes ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND,
                            type | server_wait, 1, small_buffer, small_buffer, 0, nullptr);
  if (p.ours == INVALID_HANDLE_VALUE) return std::nullopt;
  SECURITY_ATTRIBUTES sa = inheritable();
  // Changing the wait mode needs the attribute access the other way too.
  const DWORD access =
      writes ? GENERIC_WRITE | FILE_READ_ATTRIBUTES : GENERIC_READ | FILE_WRITE_ATTRIBUTES;
  p.theirs = CreateFileW(name.c_str(), access, 0, &sa, OPEN_EXISTING, 0, nullptr);
  DWORD mode = client_mode;
  if (p.theirs == INVALID_HANDLE_VALUE ||
      !SetNamedPipeHandleState(p.theirs, &mode, nullptr, nullptr)) {
    close(p);
    return std::nullopt;
  }
  return p;
}

// An anonymous pipe, blocking at both ends. Its buffer holds the whole of
// what the cases that read it after the program's end expect.
std::optional<pipe_ends> ordinary_pipe(program_end end) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 65536)) return std::nullopt;
  pipe_ends p = end == program_end::writes ? pipe_ends{read, write} : pipe_ends{write, read};
  if (!SetHandleInformation(p.theirs, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    close(p);
    return std::nullopt;
  }
  return p;
}

// A file holding text, for the program to read from its start, deleted
// once the last handle to it is closed.
HANDLE file_holding(std::string_view text) {
  const std::optional<std::wstring> path = temporary_file(text);
  if (!path) return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES sa = inheritable();
  const HANDLE h = CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               &sa, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) DeleteFileW(path->c_str());
  return h;
}

// What marks the program of one case on its command line, which the program
// ignores: under Wine, the command line of a program is that of its process
// on the host, where the driver finds it by this mark.
std::wstring mark_of(int id) {
  return L"pipe-driver-" + std::to_wstring(GetCurrentProcessId()) + L"-case-" + std::to_wstring(id);
}

// Starts the program on the given standard handles, with no console: every
// stream it has is a pipe or a file.
std::optional<PROCESS_INFORMATION> start(const std::wstring& program, int id, HANDLE job,
                                         const standard_handles& streams) {
  return start_in_job(program, L"\"" + program + L"\" " + mark_of(id), job, DETACHED_PROCESS,
                      &streams);
}

// A case that could not start the program, and whether that was Wine's
// fault.
outcome not_started(DWORD error) {
  return {"the program did not start: error " + std::to_string(error), {}, {}, start_fault(error)};
}

// Ends the program when it has not ended within the driver's patience: the
// driver reads its output until the program closes it, which a stalled
// program never does. It notes first, for the report, what the driver was
// waiting for and what the pipes held then.
class watchdog {
 public:
  watchdog(HANDLE process, std::function<std::string()> waiting_for)
      : thread_([this, process, waiting_for = std::move(waiting_for)] {
          if (WaitForSingleObject(process, patience_ms) == WAIT_TIMEOUT) {
            stall_ = std::string(harness::stalled) + "the program had not ended " +
                     seconds_of_patience() + " after it started, while the driver waited for " +
                     waiting_for();
            TerminateProcess(process, ended_by_driver);
          }
        }) {}
  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;
  ~watchdog() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits until the program has ended, by itself or by the watchdog; then
  // what had stalled, or nothing.
  std::string stall() {
    thread_.join();
    return stall_;
  }

 private:
  std::string stall_;
  std::thread thread_;
};

// Everything the pipe brings until its writers have all closed it.
std::string read_to_end(HANDLE h) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr)) text.append(buffer, got);
  return text;
}

// How many unread bytes the pipe holds, for a report. Asked from a thread
// of its own, as a read of the same pipe that waits may hold up the
// question; "an unknown number of" when no answer comes within a second.
std::string queued_in(HANDLE h) {
  const auto answer = std::make_shared<std::atomic<long long>>(-1);
  std::thread([h, answer] {
    DWORD available = 0;
    *answer = PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) ? available : -2LL;
  }).detach();
  for (int i = 0; i < 100 && *answer == -1; ++i) Sleep(10);
  return *answer >= 0 ? std::to_string(*answer) : "an unknown number of";
}

// Waits until the pipe holds at least `size` unread bytes: the program has
// written them. Otherwise why not, when the program ended or patience ran
// out first.
std::optional<std::string> wait_for_output(HANDLE h, std::size_t size, HANDLE process) {
  DWORD available = 0;
  const wait_end end = wait_until(process, [&] {
    return PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) && available >= size;
  });
  if (end == wait_end::met) return std::nullopt;
  return "waited for " + std::to_string(size) + " bytes of output, but " +
         (end == wait_end::ended ? "the program ended" : seconds_of_patience() + " passed") +
         " with " + std::to_string(available) + " in the pipe";
}

// ---- Processor time ---------------------------------------------------------

// The whole of a small file, or nothing.
std::optional<std::string> contents_of(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // A file ends with a read that succeeds with nothing.
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(h);
  return text;
}

// Where the host's processes are seen under Wine: drive Z: is the root of
// the host's file system.
constexpr const wchar_t* host_processes = L"Z:\\proc\\";

// The host's records of the program of case id under Wine (its /proc/PID/,
// found by the mark on its command line), or nothing elsewhere.
std::optional<std::wstring> host_records_of(int id) {
  const std::wstring mark = mark_of(id);
  const std::string wanted(mark.begin(), mark.end());  // ASCII
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((std::wstring(host_processes) + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::wstring> found;
  do {
    const std::wstring name = entry.cFileName;
    if (name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    const std::wstring folder = host_processes + name + L"\\";
    const std::optional<std::string> command = contents_of(folder + L"cmdline");
    if (command && command->find(wanted) != std::string::npos) found = folder;
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

// The processor time, user and kernel, that the program has used so far, in
// milliseconds. Under Wine from the host's record of it, as Wine does not
// keep the count for another process (GetProcessTimes gives 0); on Windows
// from GetProcessTimes.
std::optional<double> processor_ms(HANDLE process, const std::optional<std::wstring>& host) {
  if (host) {
    // The fields after the name, which is in parentheses and may hold
    // spaces, start with the 3rd; user time is the 14th and system time the
    // 15th, in clock ticks of 10 ms (USER_HZ is 100 on Linux).
    const std::optional<std::string> record = contents_of(*host + L"stat");
    const std::size_t name_end = record ? record->rfind(')') : std::string::npos;
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(record->substr(name_end + 1));
    std::vector<std::string> field(13);  // the 3rd to the 15th
    for (std::string& f : field) fields >> f;
    if (!fields) return std::nullopt;
    return static_cast<double>(std::stoull(field[11]) + std::stoull(field[12])) * 10.0;
  }
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  const auto ticks = [](FILETIME t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10'000.0;  // 100 ns ticks
}

// How many times the program's main thread has given up the processor of
// its own accord (each sleep is one), from the host's records under Wine.
std::optional<unsigned long long> wake_ups(const std::wstring& host) {
  const std::optional<std::string> record = contents_of(host + L"status");
  constexpr std::string_view field = "voluntary_ctxt_switches:";
  const std::size_t at = record ? record->find(field) : std::string::npos;
  if (at == std::string::npos) return std::nullopt;
  return std::stoull(record->substr(at + field.size()));
}

// Sleeps for pause_ms while the program waits for the driver; what it did
// meanwhile, as a note, and a failure when it was busy or woke too often.
struct idle_pause {
  std::string note;
  std::string failure;
};

idle_pause pause_while_waited_for(HANDLE process, int id) {
  const std::optional<std::wstring> host = host_records_of(id);
  const std::optional<double> before = processor_ms(process, host);
  const std::optional<unsigned long long> woken_before = host ? wake_ups(*host) : std::nullopt;
  Sleep(pause_ms);
  const std::optional<double> after = processor_ms(process, host);
  const std::optional<unsigned long long> woken_after = host ? wake_ups(*host) : std::nullopt;
  if (!before || !after) return {"", "could not read the program's processor time"};
  const double used = *after - *before;
  char note[160];
  std::snprintf(note, sizeof note, "while waited for, %lu ms: processor time %.0f ms (%.0f%%)",
                pause_ms, used, 100 * used / pause_ms);
  idle_pause r{note, used > most_busy_share * pause_ms ? "busy while its partner was idle" : ""};
  // Windows keeps no such count for another process.
  if (woken_before && woken_after) {
    const unsigned long long woken = *woken_after - *woken_before;
    r.note += ", woke " + std::to_string(woken) + " times";
    if (r.failure.empty() && woken > most_wake_ups) r.failure = "woke too often while waiting";
  }
  return r;
}

// ---- The cases --------------------------------------------------------------

// What a case checks once the program has ended: the first of the failures
// found along the way, then its streams and status.
std::string compare(std::string_view failure, const streams& got, const streams& expected,
                    std::optional<DWORD> status, DWORD expected_status) {
  if (!failure.empty()) return std::string(failure);
  if (std::string d = difference("standard output", got.out, expected.out); !d.empty()) return d;
  if (std::string d = difference("standard error", got.err, expected.err); !d.empty()) return d;
  if (!status) return "the program's exit status could not be read";
  if (*status != expected_status) return "exit status " + std::to_string(*status);
  return "";
}

// The numbers 1 to 2000, one per line: their answers, some 90 KB, fill the
// small pipe twenty times over.
std::string many_lines() {
  std::string lines;
  for (int n = 1; n <= 2000; ++n) lines += std::to_string(n) + "\n";
  return lines;
}

// How the reader of the program's output takes it.
enum class reader {
  // Its own end nonblocking too, as a parent that set both ends so leaves
  // it: no read is ever pending, so each write of the program must fit in
  // what is left of the buffer. It takes at most one piece per millisecond,
  // and after the first it pauses, while the program waits for room.
  reads,
  // Its own end blocking: a read is pending whenever the program writes.
  // (Under Wine 8 this was once seen to stall, about one run in a hundred,
  // after some 16 KB with neither side going on; later, 1,530 runs did not.
  // A stall reports what the pipe held.)
  waits_in_reads,
  // It takes the first piece, then closes its end.
  leaves,
};

// Standard output a nonblocking pipe with a small buffer, and standard input
// a file, so the program's writes are as large as its buffer.
outcome slow_reader(const std::wstring& program, HANDLE job, reader how, int id) {
  const std::string input = many_lines();
  HANDLE file = file_holding(input);
  const DWORD reader_mode = how == reader::waits_in_reads ? PIPE_WAIT : PIPE_NOWAIT;
  std::optional<pipe_ends> out = named_pipe(program_end::writes, id, PIPE_TYPE_BYTE, reader_mode,
                                            PIPE_READMODE_BYTE | PIPE_NOWAIT);
  std::optional<pipe_ends> err = ordinary_pipe(program_end::writes);
  if (file == INVALID_HANDLE_VALUE || !out || !err) {
    return {"could not make the streams: error " + std::to_string(GetLastError()), {}, {}, {}};
  }
  outcome r;
  const std::optional<PROCESS_INFORMATION> process =
      start(program, id, job, {file, out->theirs, err->theirs});
  const DWORD start_error = GetLastError();  // before the closes below
  close(file);
  close(out->theirs);
  close(err->theirs);
  if (!process) {
    close(*out);  // the pipe's name, free for a case started again
    close(*err);
    return not_started(start_error);
  }
  streams got;
  std::atomic<std::size_t> taken = 0;
  watchdog guard(process->hProcess, [&] {
    return "it to close its standard output: the reader had taken " + std::to_string(taken) +
           " bytes, and " + queued_in(out->ours) + " more were queued in the pipe";
  });
  idle_pause pause;
  char piece[drain_piece];
  for (;;) {
    DWORD size = 0;
    if (ReadFile(out->ours, piece, sizeof piece, &size, nullptr)) {
      got.out.append(piece, size);
      taken = got.out.size();
      if (how == reader::leaves) break;
      if (how == reader::reads && pause.note.empty()) {
        pause = pause_while_waited_for(process->hProcess, id);
      }
    } else if (GetLastError() != ERROR_NO_DATA) {
      break;  // the program has closed its end
    }
    if (how != reader::waits_in_reads) Sleep(1);
  }
  close(out->ours);
  const std::string stall = guard.stall();
  r.status = wait_for_exit(process->hProcess);
  got.err = read_to_end(err->ours);
  close(*err);
  CloseHandle(process->hProcess);
  if (how == reader::leaves) {
    // All that counts is how the program ends: the notice and status 1.
    got.out.clear();
    r.failure = compare(stall, got, {"", std::string(console::output_error_notice)}, r.status, 1);
  } else {
    r.failure =
        compare(stall.empty() ? pause.failure : stall, got, expected_run(input), r.status, 0);
    add_note(r.details, std::to_string(got.out.size()) + " bytes arrived");
    add_note(r.details, pause.note);
  }
  return r;
}

// What a feed of input found along the way: a failure, and a note.
struct feed_result {
  std::string failure;
  std::string note;
};

// Standard input a pipe, standard output and error ordinary pipes. feed
// writes the input, given the program and the pipe to write it to; the
// driver then closes the pipe.
outcome fed_input(const std::wstring& program, int id, HANDLE job, std::optional<pipe_ends> in,
                  const std::string& input,
                  const std::function<feed_result(HANDLE process, HANDLE in, HANDLE out)>& feed) {
  std::optional<pipe_ends> out = ordinary_pipe(program_end::writes);
  std::optional<pipe_ends> err = ordinary_pipe(program_end::writes);
  if (!in || !out || !err) {
    return {"could not make the streams: error " + std::to_string(GetLastError()), {}, {}, {}};
  }
  outcome r;
  const std::optional<PROCESS_INFORMATION> process =
      start(program, id, job, {in->theirs, out->theirs, err->theirs});
  const DWORD start_error = GetLastError();  // before the closes below
  close(in->theirs);
  close(out->theirs);
  close(err->theirs);
  if (!process) {
    close(*in);  // the pipe's name, free for a case started again
    close(*out);
    close(*err);
    return not_started(start_error);
  }
  watchdog guard(process->hProcess, [&] {
    return "it to take its input and end: " + queued_in(out->ours) +
           " bytes were queued in its output pipe and " + queued_in(err->ours) +
           " in its error pipe";
  });
  const feed_result fed = feed(process->hProcess, in->ours, out->ours);
  close(in->ours);
  const std::string stall = guard.stall();
  r.status = wait_for_exit(process->hProcess);
  add_note(r.details, fed.note);
  const streams got{read_to_end(out->ours), read_to_end(err->ours)};
  close(*out);
  close(*err);
  CloseHandle(process->hProcess);
  r.failure = compare(stall.empty() ? fed.failure : stall, got, expected_run(input), r.status, 0);
  return r;
}

// Standard input a nonblocking pipe that stays empty for pause_ms, then
// brings its lines in pieces, a little apart. Meanwhile the program waits
// for it, asleep.
outcome late_input(const std::wstring& program, HANDLE job, int id) {
  const std::vector<std::string_view> pieces = {"1", "7\n1", "8\r", "\n19\n"};
  std::string input;
  for (const std::string_view piece : pieces) input += piece;
  const auto feed = [&](HANDLE process, HANDLE in, HANDLE out) {
    // The greeting and the first prompt come out just before the first read.
    const std::optional<std::string> no_prompt =
        wait_for_output(out, expected_run("").out.size(), process);
    const idle_pause pause = pause_while_waited_for(process, id);
    for (const std::string_view piece : pieces) {
      write_all(in, piece);
      Sleep(50);
    }
    return feed_result{no_prompt.value_or(pause.failure), pause.note};
  };
  return fed_input(program, id, job,
                   named_pipe(program_end::reads, id, PIPE_TYPE_BYTE, PIPE_WAIT,
                              PIPE_READMODE_BYTE | PIPE_NOWAIT),
                   input, feed);
}

// A writer that writes zero bytes between two lines, once the program is
// waiting for the second. On Windows the program's read then succeeds with
// no bytes, which does not end the pipe. Wine 8 passes such a write on only
// as a message, to a reader of messages; the second line, longer than a
// read, then comes as a read that reports more of the message to come.
outcome zero_length_write(const std::wstring& program, HANDLE job, int id,
                          std::optional<pipe_ends> in) {
  const std::string second = std::string(console::read_size + 1000, '0') + "19\n";
  const auto feed = [&](HANDLE process, HANDLE to_program, HANDLE out) {
    write_all(to_program, "17\n");
    const std::optional<std::string> no_prompt =
        wait_for_output(out, expected_run("17\n").out.size(), process);
    write_all(to_program, "");
    Sleep(100);  // time for the program's read to return the empty write
    write_all(to_program, second);
    return feed_result{no_prompt.value_or(""), ""};
  };
  return fed_input(program, id, job, std::move(in), "17\n" + second, feed);
}

}  // namespace

int main() {
  return run_driver("pipe_driver", [](const std::wstring& program, HANDLE job) {
    return std::vector<driver_case>{
        {"(a) output a nonblocking pipe with a 4 KiB buffer, read 1 KiB per ms, with a pause",
         [=] { return slow_reader(program, job, reader::reads, 1); }},
        {"(a) the same, the reader waiting in blocking reads",
         [=] { return slow_reader(program, job, reader::waits_in_reads, 2); }},
        {"(b) output a nonblocking pipe whose reader leaves after 1 KiB",
         [=] { return slow_reader(program, job, reader::leaves, 3); }},
        {"(c) input a nonblocking pipe whose lines come late, in pieces",
         [=] { return late_input(program, job, 4); }},
        {"(d) input an ordinary pipe with a zero-length write between two lines",
         [=] { return zero_length_write(program, job, 5, ordinary_pipe(program_end::reads)); }},
        {"(d) the same, a pipe of messages read as messages",
         [=] {
           return zero_length_write(program, job, 6,
                                    named_pipe(program_end::reads, 6, PIPE_TYPE_MESSAGE, PIPE_WAIT,
                                               PIPE_READMODE_MESSAGE | PIPE_WAIT));
         }},
    };
  });
}

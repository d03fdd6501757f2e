// The standard streams on Windows. A console shows and takes text through
// its wide-character interface, so the Polish letters appear as written
// whatever the console's code page; a redirected stream gets the UTF-8 bytes
// unchanged, with no CR added.
#include <windows.h>

#include <algorithm>
#include <array>

#include "console/console_text.hpp"
#include "console/platform.hpp"

namespace console::platform {
namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

// The most bytes handed to one system call, so every size fits a DWORD.
constexpr std::size_t max_call_bytes = 1 << 20;

// Waits between tries at a pipe in nonblocking mode (PIPE_NOWAIT), as a
// parent such as the MSYS2 runtime or Python's os.set_blocking may leave it.
// Nothing waits for such a pipe to become ready, and changing its wait mode
// would change it for every process that shares it, so the program sleeps:
// 1 ms at first, doubling up to 50 ms. A partner that answers at once is met
// within a millisecond or two; one that stays idle costs some 20 wake-ups a
// second and next to no processor time.
constexpr DWORD first_pause_ms = 1;

// Sleeps for pause_ms, and doubles it for the next time, up to 50 ms.
void back_off(DWORD& pause_ms) {
  Sleep(pause_ms);
  // Without the doubling, a partner that stays idle would wake the program
  // a thousand times a second.
  pause_ms = std::min<DWORD>(pause_ms * 2, 50);
}

// False when a write fails: a closed or invalid handle, a pipe whose reader
// has gone (ERROR_NO_DATA, the pipe is being closed), a full disk.
//
// A pipe in nonblocking mode takes a write whole or not at all: when the
// write does not fit in the space left in its buffer, it reports success
// with nothing written, even when the buffer as a whole is smaller than the
// write. Such a write is tried again at half the size, down to one byte;
// only a single byte that does not fit means the pipe is full, and then the
// program waits for its reader. Each write that goes through doubles the
// size again. Anything but a pipe that takes nothing has failed, as trying
// it again would loop for ever.
bool write_file(HANDLE h, std::string_view text) {
  std::size_t most = max_call_bytes;  // the size of the next call
  DWORD pause_ms = first_pause_ms;
  while (!text.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(text.size(), most));
    if (!WriteFile(h, text.data(), size, &written, nullptr)) return false;
    if (written > 0) {
      text.remove_prefix(written);
      most = std::min(most * 2, max_call_bytes);
      pause_ms = first_pause_ms;
    } else if (GetFileType(h) != FILE_TYPE_PIPE) {
      return false;
    } else if (size > 1) {
      most = size / 2;
    } else {
      back_off(pause_ms);
    }
  }
  return true;
}

// Shows UTF-8 text on a console, converted piece by piece; false when the
// console fails to take it. No character is split between two pieces.
bool write_console(HANDLE h, std::string_view text) {
  // A UTF-8 byte never becomes more than one UTF-16 unit, so a piece of up
  // to wide.size() bytes always fits.
  std::array<wchar_t, 4096> wide;
  while (!text.empty()) {
    const std::size_t size = whole_characters(text, wide.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(size),
                                          wide.data(), static_cast<int>(wide.size()));
    for (int done = 0; done < units;) {
      DWORD written = 0;
      const BOOL wrote =
          WriteConsoleW(h, wide.data() + done, static_cast<DWORD>(units - done), &written, nullptr);
      // A console that takes no unit has failed too: trying it again would
      // loop for ever.
      if (!wrote || written == 0) return false;
      done += static_cast<int>(written);
    }
    text.remove_prefix(size);
  }
  return true;
}

bool write_to(DWORD which, std::string_view text) {
  const HANDLE h = GetStdHandle(which);
  return is_console(h) ? write_console(h, text) : write_file(h, text);
}

read_result read_console(HANDLE h, typed_text& text, std::span<char> buffer) {
  std::array<char16_t, max_units_for(read_size)> units;
  const DWORD most = static_cast<DWORD>(std::min(units.size(), max_units_for(buffer.size())));
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(h, units.data(), most, &got, nullptr)) {
      return no_bytes(read_status::error);
    }
    const std::u16string_view typed(units.data(), got);
    if (is_end_of_input(text, typed)) return no_bytes(read_status::end);
    const std::size_t size = to_utf8(text, typed, buffer);
    // A read of just the first half of a pair gives no bytes yet, and so does
    // an empty read, which comes when Ctrl+C interrupts the line being typed:
    // both read again.
    if (size != 0) return {read_status::data, size};
  }
}

// Whether h is a pipe; anonymous pipes are named pipes too. GetFileType
// also counts as pipes a socket and, under Wine, a Unix pipe from a Unix
// parent: both end with an empty read, and neither is a named pipe. A
// handle that can read has the access this query needs.
bool is_pipe(HANDLE h) { return GetNamedPipeInfo(h, nullptr, nullptr, nullptr, nullptr) != 0; }

read_result read_file(HANDLE h, std::span<char> buffer) {
  const auto size = static_cast<DWORD>(std::min(buffer.size(), max_call_bytes));
  DWORD pause_ms = first_pause_ms;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(h, buffer.data(), size, &got, nullptr)) {
      if (got > 0) return {read_status::data, got};
      // A file has ended; a pipe's writer has written zero bytes, which does
      // not end it.
      if (!is_pipe(h)) return no_bytes(read_status::end);
    } else {
      const DWORD error = GetLastError();
      // A message longer than the buffer, from a pipe read as messages: the
      // buffer is full, and the rest of it comes with the next read.
      if (error == ERROR_MORE_DATA) return {read_status::data, got};
      // A pipe whose writer has closed it has ended, not failed.
      if (error == ERROR_BROKEN_PIPE) return no_bytes(read_status::end);
      // Anything but an empty pipe in nonblocking mode has failed.
      if (error != ERROR_NO_DATA) return no_bytes(read_status::error);
    }
    back_off(pause_ms);
  }
}

}  // namespace

bool write_output(std::string_view text) { return write_to(STD_OUTPUT_HANDLE, text); }

void write_error(std::string_view text) { write_to(STD_ERROR_HANDLE, text); }

// Nothing beyond the flush. Windows writes a file's cached data back after
// its handles are closed, and reports a failure of that on its own ("delayed
// write failed"), not to CloseHandle, whose result would only add a false
// alarm for a handle protected from closing. FlushFileBuffers would report
// it, but as fsync does: it waits for the disk, which the POSIX build does
// not do either, and on a pipe it waits until the reader has read
// everything. The system closes the handles when the program ends.
bool close_output() { return true; }

bool input_may_wait() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_DISK; }

read_result read_input(platform_input& state, std::span<char> buffer) {
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  return is_console(h) ? read_console(h, state, buffer) : read_file(h, buffer);
}

}  // namespace console::platform

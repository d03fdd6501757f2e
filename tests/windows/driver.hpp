// What the Windows test drivers share: their patience; starting the program
// in a job that ends it with the driver; waiting for it and reading its exit
// status; a temporary file of input; and the run of a table of cases, with
// one line per case in the report, each case started again when it met
// Wine's own fault (harness.hpp).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest wait for anything the program should show or do. Far above
// the few milliseconds it takes, so a loaded machine never fails a case, and
// short enough that a case that stalls fails within seconds, saying what it
// waited for.
constexpr DWORD patience_ms = 10'000;

// The patience as the reports give it: "10 s".
std::string seconds_of_patience();

// The exit status of a program that a driver ended itself, when its patience
// ran out or its case was over; the program itself exits with 0 or 1.
constexpr DWORD ended_by_driver = 99;

// Adds a note, unless empty, to a list of them as the report gives them:
// "a; b".
void add_note(std::string& notes, std::string_view note);

// ---- Starting the program ---------------------------------------------------

// Standard streams given to a program, which it inherits.
struct standard_handles {
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

// Starts path with the given command line and creation flags, suspended
// until it has joined the job, so that whatever it starts (the console host
// of a console of its own too) belongs to the job as well. With handles it
// inherits them, as its standard streams; without, it inherits no handle.
// The process, with its thread handle already closed; nothing when it did
// not start, GetLastError then saying why.
std::optional<PROCESS_INFORMATION> start_in_job(const std::wstring& path,
                                                const std::wstring& command, HANDLE job,
                                                DWORD flags, const standard_handles* handles);

// Why a start that failed with error met Wine's start fault; empty when it
// did not. A new process that dies before its code runs (harness.hpp) makes
// CreateProcess fail with ERROR_INTERNAL_ERROR. Wine's other fault, an exit
// that fails in the Linux loader, never reaches a case: the loader writes to
// the Linux standard error, the driver's, and the driver reads the status
// that the program gave Windows; the driver's own exit is watched by
// scripts/steps.py, which runs it.
std::string start_fault(DWORD error);

// ---- Waiting for it ---------------------------------------------------------

// The exit status of a program that has ended; nothing while it runs.
std::optional<DWORD> exit_status(HANDLE process);

// The exit status once the program has ended; nothing when it still runs
// after patience_ms.
std::optional<DWORD> wait_for_exit(HANDLE process);

// How a wait for something the program should do ended.
enum class wait_end {
  met,      // it did it
  ended,    // the program ended without doing it
  stalled,  // patience ran out
};

// Asks done() every 2 ms until it holds, the program has ended or patience
// has run out. Whether the program has ended is asked before done(), so a
// program that did what was awaited and then ended counts as having done it.
wait_end wait_until(HANDLE process, const std::function<bool()>& done);

// ---- Input in a file --------------------------------------------------------

// Writes all of text to h; false when the write fails or falls short.
bool write_all(HANDLE h, std::string_view text);

// A new file in the temporary folder that holds text: its path, or nothing
// when it could not be written. Whoever asked for it deletes it.
std::optional<std::wstring> temporary_file(std::string_view text);

// ---- The cases and the report -----------------------------------------------

// How a case ended.
struct outcome {
  std::string failure;          // empty when the case passed
  std::optional<DWORD> status;  // the program's exit status, once it has ended
  std::string details;          // what the program did, reported either way
  std::string wine_fault;       // why the failure was Wine's own, when it was
};

struct driver_case {
  std::string name;
  std::function<outcome()> run;
};

// The whole of a driver's run, its main: the one argument is the path of
// pierwsza.exe (without exactly one, a usage line and 2); every case that
// cases() gives, for that program and a job that ends whatever the driver
// starts once the driver ends, runs in turn and reports one line, which
// says when it started, how long it took and how it ended; then a summary.
// A case that met Wine's own fault runs again, at most harness::most_starts
// times in all, and its line says which start was repeated and why.
// 0 when every case passed, 1 when any failed.
int run_driver(
    const char* driver,
    const std::function<std::vector<driver_case>(const std::wstring& program, HANDLE job)>& cases);

/*
 * Starts a program inside a job, waits for it with bounded patience, and runs a table of cases
 * that each end in one report line. A driver hands run_driver a function that builds its cases;
 * these call start_in_job with the job run_driver made, then the waiting helpers, and return an
 * outcome. run_driver repeats a case for as long as its wine_fault is set, up to a limit, and
 * counts the failures for the exit code. The job handle stays open for the whole run, since
 * closing it ends the programs.
 */
#include "driver.hpp"

#include <cstdio>

#include "harness.hpp"

std::string seconds_of_patience() { return std::to_string(patience_ms / 1000) + " s"; }

void add_note(std::string& notes, std::string_view note) {
  // Skipping empty notes here lets callers pass optional parts unchecked: "a", "" and "b" still
  // give "a; b".
  if (note.empty()) return;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

std::optional<PROCESS_INFORMATION> start_in_job(const std::wstring& path,
                                                const std::wstring& command, HANDLE job,
                                                DWORD flags, const standard_handles* handles) {
  std::wstring line = command;  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (handles != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles->input;
    startup.hStdOutput = handles->output;
    startup.hStdError = handles->error;
  }
  PROCESS_INFORMATION process{};
  // Inheritance is all or nothing: with handles given, the program gets every inheritable handle
  // of the driver, and the three must be inheritable themselves.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, handles != nullptr,
                      flags | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    // Saved first, because the cleanup calls may overwrite the error that the caller reads.
    const DWORD error = GetLastError();
    // Still suspended and outside the job, the process would otherwise outlive the driver.
    TerminateProcess(process.hProcess, ended_by_driver);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetLastError(error);
    return std::nullopt;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  // The caller owns only hProcess and must close it.
  process.hThread = nullptr;
  return process;
}

std::string start_fault(DWORD error) {
  if (error != ERROR_INTERNAL_ERROR) return "";
  return "Wine died before the program ran (CreateProcess: error " + std::to_string(error) + ")";
}

std::optional<DWORD> exit_status(HANDLE process) {
  DWORD status = 0;
  // The zero timeout makes this a poll. GetExitCodeProcess alone would give STILL_ACTIVE (259) for
  // a running program, as if that were its status.
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &status)) {
    return std::nullopt;
  }
  return status;
}

std::optional<DWORD> wait_for_exit(HANDLE process) {
  WaitForSingleObject(process, patience_ms);
  return exit_status(process);
}

wait_end wait_until(HANDLE process, const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + patience_ms;
  for (;;) {
    const bool ended = exit_status(process).has_value();
    if (done()) return wait_end::met;
    if (ended) return wait_end::ended;
    // Tested after done(), so the condition gets a last look even when the sleep overran the
    // deadline.
    if (GetTickCount64() >= deadline) return wait_end::stalled;
    Sleep(2);
  }
}

bool write_all(HANDLE h, std::string_view text) {
  DWORD written = 0;
  // Empty text still makes a write of zero bytes, which the zero-length pipe cases depend on.
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::optional<std::wstring> temporary_file(std::string_view text) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW picks an unused name and creates the file, so a later
  // failure has to delete it.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"pie", 0, path) == 0) {
    return std::nullopt;
  }
  const HANDLE h =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool wrote = h != INVALID_HANDLE_VALUE && write_all(h, text);
  // Closed before the deletion below, which would fail while this unshared handle is open.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!wrote) {
    DeleteFileW(path);
    return std::nullopt;
  }
  return path;
}

namespace {

// The one argument, the path of pierwsza.exe; nothing, after a usage line
// on standard error, when there is not exactly one.
std::optional<std::wstring> program_to_drive(const char* driver) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // argc counts the program's own name, so 2 means one argument.
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-pierwsza.exe\n", driver);
    return std::nullopt;
  }
  std::wstring program = argv[1];
  LocalFree(argv);
  return program;
}

// A job that ends every program put in it once this driver ends, however it
// ends: a program left waiting for input would keep Wine's server running,
// and whatever waits for that server to stop would wait for ever.
HANDLE job_ending_with_driver() {
  // Without security attributes the handle is not inherited; a child holding a copy would keep the
  // job alive after the driver.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job != nullptr &&
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// One line per case: when it started, whether it passed, its name and how
// long it took, so that a case that stalls shows where the time went; then
// why it failed, the program's exit status and what it did.
void report(std::string_view name, const SYSTEMTIME& started, ULONGLONG took_ms, const outcome& r) {
  char time[16];
  std::snprintf(time, sizeof time, "[%02u:%02u:%02u] ", started.wHour, started.wMinute,
                started.wSecond);
  std::string parts;
  for (const std::string& part :
       {r.failure, r.status ? "status " + std::to_string(*r.status) : "", r.details}) {
    add_note(parts, part);
  }
  const std::string line = time + std::string(r.failure.empty() ? "pass  " : "FAIL  ") +
                           std::string(name) + " (" + std::to_string(took_ms) + " ms): " + parts;
  std::printf("%s\n", line.c_str());
  // Flushed per case, so a redirected report keeps its finished lines if a later case hangs.
  std::fflush(stdout);
}

}  // namespace

int run_driver(
    const char* driver,
    const std::function<std::vector<driver_case>(const std::wstring& program, HANDLE job)>& cases) {
  const std::optional<std::wstring> program = program_to_drive(driver);
  if (!program) return 2;
  const HANDLE job = job_ending_with_driver();
  if (job == nullptr) {
    std::fprintf(stderr, "%s: no job to hold the programs: error %lu\n", driver, GetLastError());
    return 2;
  }
  const std::vector<driver_case> all = cases(*program, job);
  std::size_t failed = 0;
  for (const driver_case& c : all) {
    SYSTEMTIME started{};
    GetLocalTime(&started);
    const ULONGLONG start_ms = GetTickCount64();
    std::string restarts;
    outcome r;
    for (int start = 1;; ++start) {
      // Each start replaces the whole outcome; only the notes in restarts survive from earlier
      // ones.
      r = c.run();
      if (r.wine_fault.empty()) break;
      if (start == harness::most_starts) {
        // A fault on the last permitted start makes the case fail, whatever r.failure held.
        r.failure = harness::faulted_every_start(r.wine_fault) + ": " + r.failure;
        break;
      }
      add_note(restarts, harness::restarted(start, r.wine_fault));
    }
    add_note(restarts, r.details);
    r.details = restarts;
    // The time covers all starts of the case, not just the last.
    report(c.name, started, GetTickCount64() - start_ms, r);
    failed += !r.failure.empty();
  }
  std::printf("%zu passed, %zu failed\n", all.size() - failed, failed);
  return failed == 0 ? 0 : 1;
}

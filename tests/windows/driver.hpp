// What the Windows test drivers share: the program to drive, from the
// command line, a job that holds the programs they start, and the head of
// each case's line in their reports.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The one argument, the path of pierwsza.exe; nothing, after a usage line
// on standard error, when there is not exactly one.
inline std::optional<std::wstring> program_to_drive(const char* driver) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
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
inline HANDLE job_ending_with_driver() {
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

// When a case started.
struct case_start {
  SYSTEMTIME time_of_day;
  ULONGLONG ticks_ms;
};

inline case_start start_case() {
  case_start c{};
  GetLocalTime(&c.time_of_day);
  c.ticks_ms = GetTickCount64();
  return c;
}

// The head of a case's line in a report: when it started, whether it
// passed, its name and how long it took, so that a case that stalls shows
// where the time went.
inline std::string case_head(const case_start& c, bool passed, std::string_view name) {
  char time[16];
  std::snprintf(time, sizeof time, "[%02u:%02u:%02u] ", c.time_of_day.wHour, c.time_of_day.wMinute,
                c.time_of_day.wSecond);
  return time + std::string(passed ? "pass  " : "FAIL  ") + std::string(name) + " (" +
         std::to_string(GetTickCount64() - c.ticks_ms) + " ms):";
}

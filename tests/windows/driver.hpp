// What the Windows test drivers share: the program to drive, from the
// command line, and a job that holds the programs they start.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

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

// What the end-to-end harness (process.cpp) and the Windows drivers share:
// how their messages say that a wait ran out, and the one rule for Wine's
// own faults. scripts/steps.py holds the same for the Python checks.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// The start of every message that says a wait ran out, which
// scripts/steps.py (TEST_STALLED) tells from other failures.
inline constexpr std::string_view stalled = "stalled: ";

// ---- Wine's own faults -------------------------------------------------------
//
// Wine now and then fails on its own, in one of two ways:
// - a start dies before the program's code is loaded: Wine's err channel,
//   which scripts/wine keeps on, then writes one line that holds
//   start_fault, and the status is 1 with nothing else written (a start
//   under scripts/wine cannot meet it, see there; plain wine can);
// - the exit fails in the Linux loader after the program has ended: glibc's
//   ld.so writes exit_fault as the last line of standard error, and the
//   status is 127 instead of the program's. Seen once in 80 runs of the
//   end-to-end suite on a loaded machine, after the program's whole output.
// Such a run is started again, at most most_starts times in all, and the
// case's output says which start was repeated and why. Anything else, also
// a status 1 with nothing written, is the program's.
inline constexpr int most_starts = 3;
inline constexpr std::string_view start_fault = "wine: failed to map the shared user data: ";
inline constexpr std::string_view exit_fault = "Inconsistency detected by ld.so: dl-fini.c: ";

// Whether err, a standard error, is exactly one line holding start_fault.
inline bool is_start_fault(std::string_view err) {
  return err.ends_with('\n') && err.find('\n') + 1 == err.size() &&
         err.find(start_fault) != std::string_view::npos;
}

// Whether the last line of err, a standard error, is ld.so's exit_fault.
inline bool ends_in_exit_fault(std::string_view err) {
  if (!err.ends_with('\n')) return false;
  const std::size_t line = err.rfind('\n', err.size() - 2);
  return err.substr(line == std::string_view::npos ? 0 : line + 1).starts_with(exit_fault);
}

// Why a run under Wine that ended with status, having written out and err,
// is Wine's fault and not the program's; empty when it is not.
inline std::string wine_fault(int status, std::string_view out, std::string_view err) {
  if (status == 1 && out.empty() && is_start_fault(err)) {
    return "Wine died before the program ran (\"failed to map the shared user data\")";
  }
  if (status == 127 && ends_in_exit_fault(err)) {
    return "the exit failed in the Linux loader after the program ended (ld.so's assertion in "
           "_dl_fini, status 127)";
  }
  return "";
}

// The case's note on a start made again.
inline std::string restarted(int start, std::string_view why) {
  return "start " + std::to_string(start) + " of at most " + std::to_string(most_starts) +
         " was Wine's fault: " + std::string(why) + "; started again";
}

// The failure of a case that met Wine's fault at every start.
inline std::string faulted_every_start(std::string_view why) {
  return "Wine's fault at every one of " + std::to_string(most_starts) +
         " starts, the last: " + std::string(why);
}

}  // namespace harness

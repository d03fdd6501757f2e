// Preconditions written as code: what a function needs of its arguments and
// of the state it is called in, stated where it holds.
//
// PIERWSZA_PRECONDITION(condition) is checked where PIERWSZA_CHECK_PRECONDITIONS
// is defined, as the sanitized, coverage and fuzz builds define it: a
// condition that is false stops the program at once (std::abort), naming
// the function, the condition and its place. Elsewhere it is free: the
// condition is compiled, so it cannot go stale, but never evaluated, so the
// optimised program is the same as without it.
#pragma once

#ifdef PIERWSZA_CHECK_PRECONDITIONS
#include <cstdio>
#include <cstdlib>
#endif

namespace contract {

// Whether this build checks its preconditions.
#ifdef PIERWSZA_CHECK_PRECONDITIONS
inline constexpr bool preconditions_checked = true;
#else
inline constexpr bool preconditions_checked = false;
#endif

#ifdef PIERWSZA_CHECK_PRECONDITIONS
// GCOVR_EXCL_START: it runs only in a process that it stops, whose coverage
// counters are never written.
[[noreturn]] inline void precondition_failed(const char* function, const char* condition,
                                             const char* file, int line) noexcept {
  std::fprintf(stderr, "precondition failed in %s: %s (%s:%d)\n", function, condition, file, line);
  std::abort();
}
// GCOVR_EXCL_STOP
#endif

}  // namespace contract

#ifdef PIERWSZA_CHECK_PRECONDITIONS
// Variadic, so that a condition may hold commas, as template arguments do.
#define PIERWSZA_PRECONDITION(...)      \
  ((__VA_ARGS__) ? static_cast<void>(0) \
                 : ::contract::precondition_failed(__func__, #__VA_ARGS__, __FILE__, __LINE__))
#else
#define PIERWSZA_PRECONDITION(...) static_cast<void>(sizeof(static_cast<bool>(__VA_ARGS__)))
#endif

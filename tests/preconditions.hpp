// That each precondition is checked: a call that breaks it must stop the
// program, naming the function and the condition, in the builds that check
// preconditions (the sanitized and coverage builds); elsewhere they are free
// and the test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/precondition.hpp"

// A call that breaks one precondition, and the function and the condition
// that the stop must name, as they stand in the source.
struct broken_precondition {
  std::function<void()> call;
  std::string_view function;
  std::string_view condition;
};

// text as a POSIX extended regular expression that matches it literally.
inline std::string literally(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

inline void expect_each_stops(const std::vector<broken_precondition>& cases) {
  if (!contract::preconditions_checked) GTEST_SKIP() << "this build does not check preconditions";
  for (const broken_precondition& c : cases) {
    EXPECT_DEATH(c.call(), literally("precondition failed in " + std::string(c.function) + ": " +
                                     std::string(c.condition) + " ("))
        << c.function << ": " << c.condition;
  }
}

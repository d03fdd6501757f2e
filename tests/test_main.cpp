// The entry point of every test program: GoogleTest's, with a time limit on
// each test. A fault that makes the code under test run for ever, or wait
// for something that never comes, then fails its test within seconds and
// names it, instead of holding the whole run until ctest's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

// Far longer than any test takes, under the sanitizers or an emulator too:
// the build sets it for the way its tests run.
constexpr std::chrono::seconds time_limit{PIERWSZA_TEST_TIME_LIMIT_SECONDS};

using clock = std::chrono::steady_clock;

// The test under way and when it must have ended, shared by the thread that
// runs the tests and the one that watches them.
struct watched {
  std::mutex mutex;
  std::condition_variable changed;
  std::string test;                      // empty between tests
  std::optional<clock::time_point> end;  // none between tests
  bool finished = false;                 // no more tests to come
};

// Ends the program, with a failure that names the test, when a test runs
// past the limit. The program's own children die with it (the end-to-end
// tests start them so).
void watch(watched& w) {
  std::unique_lock lock(w.mutex);
  while (!w.finished) {
    if (!w.end) {
      w.changed.wait(lock);
    } else if (w.changed.wait_until(lock, *w.end) == std::cv_status::timeout &&
               clock::now() >= *w.end) {
      std::fprintf(stderr,
                   "stalled: %s did not end within %lld s: what it tests runs for ever or waits "
                   "for something that never comes\n",
                   w.test.c_str(), static_cast<long long>(time_limit.count()));
      std::fflush(nullptr);
      std::_Exit(EXIT_FAILURE);
    }
  }
}

// Tells the watching thread when each test starts and ends.
class time_limit_listener : public testing::EmptyTestEventListener {
 public:
  explicit time_limit_listener(watched& w) : w_(w) {}

  void OnTestStart(const testing::TestInfo& test) override {
    const std::lock_guard lock(w_.mutex);
    w_.test = std::string(test.test_suite_name()) + "." + test.name();
    w_.end = clock::now() + time_limit;
    w_.changed.notify_one();
  }

  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    const std::lock_guard lock(w_.mutex);
    w_.test.clear();
    w_.end.reset();
    w_.changed.notify_one();
  }

 private:
  watched& w_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  watched w;
  std::thread watcher(watch, std::ref(w));
  testing::UnitTest::GetInstance()->listeners().Append(new time_limit_listener(w));
  const int status = RUN_ALL_TESTS();
  {
    const std::lock_guard lock(w.mutex);
    w.finished = true;
    w.changed.notify_one();
  }
  watcher.join();
  return status;
}

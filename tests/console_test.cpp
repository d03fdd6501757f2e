// The gathered standard output: what reaches the descriptor, and when, as
// texts meet the end of the buffer.
#include "console/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Standard output sent to an unnamed file while the object lives; written()
// reads back what reached it so far.
class captured_output {
 public:
  captured_output() {
    std::fflush(stdout);
    char path[] = "/tmp/pierwsza-output-XXXXXX";
    file_ = ::mkstemp(path);
    ::unlink(path);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(file_, STDOUT_FILENO);
  }
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;
  ~captured_output() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(file_);
  }

  std::string written() const {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

// Two bytes are gathered, then a text of each size around the buffer's:
// one that fits beside them waits in the buffer; one that does not sends
// them first and then waits in the buffer itself, when it fits there; one
// larger than the buffer follows them at once, never gathered. Whatever
// the size, flushing leaves both on the descriptor, whole and in order.
TEST(write, gathers_what_fits_and_sends_the_rest_in_order) {
  constexpr std::size_t capacity = std::tuple_size_v<decltype(console::output::buffer)>;
  struct size_case {
    std::size_t size;
    bool first_sent;      // whether the two bytes reached the descriptor
    bool text_sent;       // whether the text reached it too, without a flush
    std::size_t waiting;  // bytes left in the buffer
  };
  const size_case cases[] = {
      {capacity - 2, false, false, capacity}, {capacity - 1, true, false, capacity - 1},
      {capacity, true, false, capacity},      {capacity + 1, true, true, 0},
      {3 * capacity, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string first = "ab";
    std::string text(c.size, 'x');
    text.back() = 'z';  // so that a text cut short or sent twice shows

    const auto out = std::make_unique<console::output>();
    std::string before_flush, after_flush;
    {
      const captured_output captured;
      console::write(*out, first);
      console::write(*out, text);
      before_flush = captured.written();
      console::flush(*out);
      after_flush = captured.written();
    }
    const std::string expected_before =
        (c.first_sent ? first : "") + (c.text_sent ? text : std::string());
    EXPECT_EQ(before_flush.size(), expected_before.size());
    EXPECT_TRUE(before_flush == expected_before);
    EXPECT_EQ(out->size, 0u);
    EXPECT_TRUE(after_flush == first + text);
    EXPECT_EQ(c.waiting, after_flush.size() - before_flush.size());
  }
}

// A flush sends whatever is gathered, a single byte too, and only once.
TEST(flush, sends_what_is_gathered_once) {
  for (const std::string text : {"a", "Twoja liczba: "}) {
    SCOPED_TRACE(text);
    const auto out = std::make_unique<console::output>();
    const captured_output captured;
    console::write(*out, text);
    EXPECT_EQ(captured.written(), "");
    console::flush(*out);
    console::flush(*out);
    EXPECT_EQ(captured.written(), text);
  }
}

}  // namespace

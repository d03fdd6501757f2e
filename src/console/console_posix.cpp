// The standard streams on POSIX systems: plain reads and writes on the file
// descriptors 0, 1 and 2.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "console/platform.hpp"

namespace console::platform {
namespace {

// Waits until fd is ready for events. A descriptor inherited in non-blocking
// mode answers EAGAIN instead of blocking; waiting here keeps such a stream
// from looking like an error (input) or losing text (output). A failed wait
// needs no check: the caller tries the stream again, and comes back here
// while it is not ready.
void wait_for(int fd, short events) {
  pollfd p[] = {{fd, events, 0}};
  ::poll(p, std::size(p), -1);
}

bool should_retry(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    wait_for(fd, events);
    return true;
  }
  return false;
}

// Writes all of text to fd, continuing after short writes; false at the
// first failure that a retry cannot mend. A write that takes no byte counts
// as one: trying it again would loop for ever.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || !should_retry(fd, POLLOUT)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool write_output(std::string_view text) { return write_all(STDOUT_FILENO, text); }

void write_error(std::string_view text) { write_all(STDERR_FILENO, text); }

// Any error but two means answers were lost: EIO, ENOSPC or EDQUOT from a
// write-back that the close waited for. EINTR says only that a signal came,
// and Linux has closed the descriptor even then, so the close is never
// repeated: a second one would fail with EBADF, or close a descriptor opened
// in between. EINPROGRESS says the descriptor is closed and the rest is
// under way.
bool close_output() {
  return ::close(STDOUT_FILENO) == 0 || errno == EINTR || errno == EINPROGRESS;
}

// A failed fstat counts as a stream that may wait.
bool input_may_wait() {
  struct stat status {};
  return ::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode);
}

read_result read_input(platform_input& /*state*/, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got > 0) return {read_status::data, static_cast<std::size_t>(got)};
    if (got == 0) return no_bytes(read_status::end);
    if (!should_retry(STDIN_FILENO, POLLIN)) return no_bytes(read_status::error);
  }
}

}  // namespace console::platform

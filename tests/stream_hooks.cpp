// Preloaded into the program by the end-to-end tests, to see and bend what
// it does to its standard streams. Without the variables below, every call
// goes on as it would.
// - PIERWSZA_TEST_CLOSE_ERROR: a close of standard output closes it, then
//   fails with that error number, as a file system that stores data only at
//   the close (NFS, one with quotas) reports a failed write-back.
// - PIERWSZA_TEST_STREAM_LOG: each read of standard input and each write to
//   standard output is logged to that file, in order, as a line "r N" or
//   "w N" with the bytes it took or wrote, so that a test can count the
//   writes and see what had been written before each read.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void log_call(char what, long result) {
  const char* path = std::getenv("PIERWSZA_TEST_STREAM_LOG");
  if (path == nullptr || result < 0) return;
  const int saved_errno = errno;
  char line[32];
  const int size = std::snprintf(line, sizeof line, "%c %ld\n", what, result);
  const auto fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (fd >= 0) {
    ::syscall(SYS_write, fd, line, static_cast<std::size_t>(size));
    ::syscall(SYS_close, fd);
  }
  errno = saved_errno;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
  const long result = ::syscall(SYS_read, fd, buffer, size);
  if (fd == STDIN_FILENO) log_call('r', result);
  return result;
}

extern "C" ssize_t write(int fd, const void* buffer, std::size_t size) {
  const long result = ::syscall(SYS_write, fd, buffer, size);
  if (fd == STDOUT_FILENO) log_call('w', result);
  return result;
}

extern "C" int close(int fd) {
  const auto result = static_cast<int>(::syscall(SYS_close, fd));
  const char* error = std::getenv("PIERWSZA_TEST_CLOSE_ERROR");
  if (fd != STDOUT_FILENO || result != 0 || error == nullptr) return result;
  errno = std::atoi(error);
  return -1;
}

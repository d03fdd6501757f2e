// Preloaded into the program by the end-to-end tests: a close of standard
// output closes it, then fails with the error number given in
// PIERWSZA_TEST_CLOSE_ERROR, as a file system that stores data only at the
// close (NFS, one with quotas) reports a failed write-back. Other closes,
// and every close without that variable, are left as they are.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int close(int fd) {
  const auto result = static_cast<int>(::syscall(SYS_close, fd));
  const char* error = std::getenv("PIERWSZA_TEST_CLOSE_ERROR");
  if (fd != STDOUT_FILENO || result != 0 || error == nullptr) return result;
  errno = std::atoi(error);
  return -1;
}

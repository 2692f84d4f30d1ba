// How much memory a piece of work touches: it runs in a forked child and the
// growth of the child's peak resident size is reported back, so that a test
// can tell an allocation sized by a small file's number from one in
// proportion to the file, in the optimised build and under the sanitizers.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ORNU_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORNU_TEST_ASAN 1
#endif
#endif
#ifdef ORNU_TEST_ASAN
// The sanitizer runtime's allocation hooks (its header is not installed
// with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
#endif

namespace ornu_test {

// The child status of run_with_allocation_limit for a request past the limit.
constexpr int kAllocationTooLarge = 97;

// The growth in megabytes of the peak resident size while work() runs in a
// child process; -1 when the child could not be made or did not end
// normally (a crash or an uncaught exception counts as a failure).
template <class Work>
long peak_growth_mb(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stderr);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    work();
    getrusage(RUSAGE_SELF, &after);
    const long kb = after.ru_maxrss - before.ru_maxrss;
    ssize_t ignored = write(fds[1], &kb, sizeof kb);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  long kb = -1;
  const bool got = read(fds[0], &kb, sizeof kb) == static_cast<ssize_t>(sizeof kb);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return kb / 1024;
}

namespace memory_growth_detail {
inline size_t &allocation_limit() {
  static size_t limit = 0;
  return limit;
}
#ifdef ORNU_TEST_ASAN
inline void on_malloc(const volatile void *, size_t size) {
  if (size > allocation_limit()) _exit(kAllocationTooLarge);
}
#endif
// The process's address space now, in bytes (0 when unknown).
inline long long address_space_bytes() {
  std::ifstream in("/proc/self/statm");
  long long pages = 0;
  if (!(in >> pages)) return 0;
  return pages * sysconf(_SC_PAGESIZE);
}
}  // namespace memory_growth_detail

// The exit status of a forked child that runs work() where no single
// allocation may exceed mb megabytes: under the address sanitizer such a
// request ends the child with kAllocationTooLarge; in other builds the
// child's address space is limited to what it uses plus mb, so that the
// request fails as it would on a machine without the memory.  0 when work()
// returns; work() may end the child with its own status.
template <class Work>
int run_with_allocation_limit(long mb, Work work) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::freopen("/dev/null", "w", stderr);
    memory_growth_detail::allocation_limit() = static_cast<size_t>(mb) << 20;
#ifdef ORNU_TEST_ASAN
    __sanitizer_install_malloc_and_free_hooks(memory_growth_detail::on_malloc, nullptr);
#else
    const long long cap = memory_growth_detail::address_space_bytes() + (static_cast<long long>(mb) << 20);
    const rlimit lim{static_cast<rlim_t>(cap), static_cast<rlim_t>(cap)};
    setrlimit(RLIMIT_AS, &lim);
#endif
    work();
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace ornu_test

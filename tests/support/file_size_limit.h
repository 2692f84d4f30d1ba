// Runs a call with the file size limit of this process lowered, so that a
// write past the limit fails as on a full disk (SIGXFSZ is ignored while it
// runs); the limit and the signal's handler are put back afterwards.
//
//   const int written = ornu_test::under_file_size_limit(64, [&] { return write_it(name); });
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ornu_test {

template <class Call>
auto under_file_size_limit(rlim_t bytes, Call &&call) {
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  struct Restore {
    struct rlimit limit;
    void (*handler)(int);
    ~Restore() {
      setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, handler);
    }
  } restore{saved, old_handler};
  return call();
}

}  // namespace ornu_test

/*
 * Starts test programs under an environment chosen by the test and returns their status and both
 * output streams.
 */
#include "child_process.h"

#include <cstdlib>

std::string driver_path() {
  const char* root = std::getenv("ORNU_BINARY_ROOT");
  std::string r = root ? root : ORNU_BINARY_ROOT;
  return r + "/bin/ornu_runtime_driver";
}

ChildResult run_child(const std::string& prog, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd) {
  std::vector<std::string> e = env;
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* v = std::getenv(keep);
    // Variables the parent lacks stay unset in the child, not empty.
    if (v != nullptr) e.push_back(std::string(keep) + "=" + v);
  }
  ornu_test::RunOptions opt;
  opt.err = ornu_test::ErrorStream::capture;
  opt.cwd = cwd;
  // opt only points at e, which must outlive the run.
  opt.env = &e;
  ornu_test::RunResult r = ornu_test::run_program(prog, args, opt);
  ChildResult res;
  res.status = r.status;
  res.out = std::move(r.out);
  res.err = std::move(r.err);
  return res;
}

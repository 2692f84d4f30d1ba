// Small helpers shared by the markup tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace markup_test {

// Runs the oracle python with a script and its arguments; returns its
// standard output.
inline std::string run_python(const std::string &script, const std::vector<std::string> &args = {}) {
  return ornu_test::run_python(script, args).out;
}

// A private temporary directory removed with its files at the end.
using ornu_test::TempDir;

inline std::string slurp(const std::string &path) { return ornu_test::read_file(path); }

}  // namespace markup_test

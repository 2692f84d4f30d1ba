// Test helper: runs an independent numpy computation and returns the
// numbers it prints.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace atest {

// Runs the python script with one argument: a file holding input_text.
// Returns every number the script prints (white-space separated).
inline std::vector<double> run_python(const std::string &script, const std::string &input_text) {
  ornu_test::TempDir dir("ornu_atest");
  if (!dir.ok()) return {};
  return ornu_test::parse_numbers(ornu_test::run_python(script, {dir.write("in.txt", input_text)}).out);
}

template <class T>
std::string join(const std::vector<T> &v) {
  std::ostringstream os;
  os.precision(17);
  for (const T &x : v) os << x << ' ';
  os << '\n';
  return os.str();
}

}  // namespace atest

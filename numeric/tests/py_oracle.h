#pragma once
// Runs a snippet with Debian's python3 (numpy/scipy) and returns the numbers
// it prints, whitespace separated (numpy is imported as np).  An empty result means the oracle failed.
#include <string>
#include <vector>

#include "tests/support/oracle.h"

inline std::vector<double> py_numbers(const std::string& code) {
  return ornu_test::parse_numbers(ornu_test::run_python("import numpy as np\n" + code + "\n").out);
}

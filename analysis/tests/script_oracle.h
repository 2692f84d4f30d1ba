// Test helper: runs python code that may import the numpy oracles of the
// end-to-end scripts (tests/quorrel_*_oracle.py) and returns the numbers it
// prints.  The code reads its input numbers with the words() function the
// prelude defines (a flat iterator over the input file's words).
#pragma once

#include <string>
#include <vector>

#include "analysis/tests/numpy_oracle.h"

namespace atest {

inline std::vector<double> run_oracle(const std::string &code, const std::string &input_text) {
  const std::string prelude = std::string("import sys\nsys.path.insert(0, '") + ORNU_SOURCE_ROOT +
                              "/tests')\n"
                              "import numpy as np\n"
                              "_words = iter(open(sys.argv[1]).read().split())\n"
                              "def word():\n    return next(_words)\n"
                              "def ints(k):\n    return np.array([int(word()) for _ in range(k)])\n"
                              "def floats(k):\n    return np.array([float(word()) for _ in range(k)])\n";
  return run_python(prelude + code, input_text);
}

}  // namespace atest

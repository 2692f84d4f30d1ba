// Runs the numpy/scipy reference script of the mesh-geometry tests on a
// table of cases and reads back its answers.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace geometry_oracle {

// One row of reference values per case row; empty on failure.
inline std::vector<std::vector<double>> run(const std::string &mode, const std::vector<std::vector<double>> &cases) {
  const ornu_test::TempDir dir("geometry_oracle");
  if (!dir.ok()) return {};
  std::ostringstream table;
  table.precision(17);
  for (const auto &row : cases) {
    for (double x : row) table << x << ' ';
    table << '\n';
  }
  const std::string in = dir.write("in.txt", table.str()), out = dir.file("out.txt");
  const std::string script = std::string(ORNU_SOURCE_ROOT) + "/surface/tests/geometry_oracle.py";
  if (!ornu_test::run_python_file(script, {mode, in, out}).ok()) return {};
  std::vector<std::vector<double>> res;
  std::istringstream answers(ornu_test::read_file(out));
  std::string line;
  while (std::getline(answers, line)) {
    std::istringstream ss(line);
    std::vector<double> row;
    double x;
    while (ss >> x) row.push_back(x);
    res.push_back(row);
  }
  return res;
}

}  // namespace geometry_oracle

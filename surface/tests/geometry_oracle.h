// Runs the numpy/scipy reference script of the mesh-geometry tests on a
// table of cases and reads back its answers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace geometry_oracle {

// One row of reference values per case row; empty on failure.
inline std::vector<std::vector<double>> run(const std::string &mode, const std::vector<std::vector<double>> &cases) {
  char dir[] = "/tmp/geometry_oracle.XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string in = std::string(dir) + "/in.txt", out = std::string(dir) + "/out.txt";
  {
    std::ofstream f(in);
    f.precision(17);
    for (const auto &row : cases) {
      for (double x : row) f << x << ' ';
      f << '\n';
    }
  }
  const std::string cmd = std::string(ORNU_PYTHON) + " " + ORNU_SOURCE_ROOT + "/surface/tests/geometry_oracle.py " +
                          mode + " " + in + " " + out;
  std::vector<std::vector<double>> res;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
      std::istringstream ss(line);
      std::vector<double> row;
      double x;
      while (ss >> x) row.push_back(x);
      res.push_back(row);
    }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return res;
}

}  // namespace geometry_oracle

// Test helpers: running an independent numpy/scipy computation and making
// small random fixtures.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/tests/numpy_oracle.h"

namespace btest {

// The numpy runner is shared with the other analysis tests.
using atest::run_python;

inline std::string join(const std::vector<float> &v) {
  std::ostringstream os;
  os.precision(9);
  for (float x : v) os << x << ' ';
  os << '\n';
  return os.str();
}

inline std::vector<float> normals(std::mt19937 &g, size_t n) {
  std::normal_distribution<float> d;
  std::vector<float> v(n);
  for (float &x : v) x = d(g);
  return v;
}

// A random symmetric n x n similarity matrix with unit diagonal.
inline THD_rdm *random_rdm(std::mt19937 &g, int n) {
  THD_rdm *r = THD_rdm_new(n);
  std::normal_distribution<float> d;
  for (int i = 0; i < n; i++) {
    r->mat[i * n + i] = 1.0f;
    for (int j = i + 1; j < n; j++) r->mat[i * n + j] = r->mat[j * n + i] = d(g);
  }
  return r;
}

}  // namespace btest

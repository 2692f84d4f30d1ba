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

namespace btest {

// Runs the python script with one argument: a file holding input_text.
// Returns every number the script prints (whitespace separated).
inline std::vector<double> run_python(const std::string &script, const std::string &input_text) {
  char dir[] = "/tmp/ornu_btest_XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string sp = std::string(dir) + "/s.py", ip = std::string(dir) + "/in.txt";
  std::ofstream(sp) << script;
  std::ofstream(ip) << input_text;
  const std::string cmd = std::string(ORNU_PYTHON) + " " + sp + " " + ip;
  std::vector<double> out;
  if (FILE *fp = popen(cmd.c_str(), "r")) {
    char buf[256];
    std::string all;
    while (size_t k = fread(buf, 1, sizeof buf, fp)) all.append(buf, k);
    pclose(fp);
    std::istringstream is(all);
    std::string tok;
    while (is >> tok) out.push_back(std::strtod(tok.c_str(), nullptr));
  }
  std::remove(sp.c_str());
  std::remove(ip.c_str());
  rmdir(dir);
  return out;
}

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

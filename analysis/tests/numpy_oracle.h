// Test helper: runs an independent numpy computation and returns the
// numbers it prints.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace atest {

// Runs the python script with one argument: a file holding input_text.
// Returns every number the script prints (white-space separated).
inline std::vector<double> run_python(const std::string &script, const std::string &input_text) {
  char dir[] = "/tmp/ornu_atest_XXXXXX";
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

template <class T>
std::string join(const std::vector<T> &v) {
  std::ostringstream os;
  os.precision(17);
  for (const T &x : v) os << x << ' ';
  os << '\n';
  return os.str();
}

}  // namespace atest

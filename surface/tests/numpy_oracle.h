// Runs a snippet with Debian's python3 (numpy imported as np) and returns
// the numbers it prints, white-space separated; empty when it failed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::vector<double> numpy_numbers(const std::string &code) {
  char path[] = "/tmp/surface_oracle_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path) << "import numpy as np\n" << code << "\n";
  std::vector<double> out;
  FILE *p = popen((std::string(ORNU_PYTHON) + " " + path).c_str(), "r");
  if (p != nullptr) {
    char buf[256];
    while (std::fscanf(p, "%255s", buf) == 1) out.push_back(std::strtod(buf, nullptr));
    pclose(p);
  }
  unlink(path);
  return out;
}

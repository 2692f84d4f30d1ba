#pragma once
// Runs a snippet with Debian's python3 (numpy/scipy) and returns the numbers
// it prints, whitespace separated (numpy is imported as np).  An empty result means the oracle failed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::vector<double> py_numbers(const std::string& code) {
  char path[] = "/tmp/numeric_oracle_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  {
    std::ofstream f(path);
    f << "import numpy as np\n" << code << "\n";
  }
  std::string cmd = std::string(ORNU_PYTHON) + " " + path;
  std::vector<double> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p != nullptr) {
    char buf[256];
    while (std::fscanf(p, "%255s", buf) == 1) out.push_back(std::strtod(buf, nullptr));
    pclose(p);
  }
  unlink(path);
  return out;
}

// Runs a short numpy program on raw arrays written by a test and reads its
// raw result back: the independent oracle of the conversion tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace oracle {

// Writes `in` (raw bytes) to a temporary file, runs python with the script
// (which sees the path variables IN and OUT and must write raw bytes to
// OUT), and returns the bytes written. Empty on failure.
inline std::vector<char> run(const std::string &script, const void *in, size_t nin) {
  char dir[] = "/tmp/imgoracle_XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string d = dir, fin = d + "/in.bin", fout = d + "/out.bin", fpy = d + "/s.py";
  { std::ofstream(fin, std::ios::binary).write(static_cast<const char *>(in), static_cast<std::streamsize>(nin)); }
  {
    std::ofstream py(fpy);
    py << "import numpy as np\nIN=" << '"' << fin << '"' << "\nOUT=" << '"' << fout << '"' << "\n" << script << "\n";
  }
  const std::string cmd = std::string(ORNU_PYTHON) + " " + fpy;
  int rc = std::system(cmd.c_str());
  std::vector<char> out;
  if (rc == 0) {
    std::ifstream f(fout, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::remove(fin.c_str());
  std::remove(fout.c_str());
  std::remove(fpy.c_str());
  rmdir(dir);
  return out;
}

template <typename T>
std::vector<T> as(const std::vector<char> &bytes) {
  std::vector<T> v(bytes.size() / sizeof(T));
  if (!v.empty()) std::copy(bytes.begin(), bytes.begin() + static_cast<long>(v.size() * sizeof(T)),
                            reinterpret_cast<char *>(v.data()));
  return v;
}

}  // namespace oracle

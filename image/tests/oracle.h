// Runs a short numpy program on raw arrays written by a test and reads its
// raw result back: the independent oracle of the conversion tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace oracle {

// Writes `in` (raw bytes) to a temporary file, runs python with the script
// (which sees the path variables IN and OUT and must write raw bytes to
// OUT), and returns the bytes written. Empty on failure.
inline std::vector<char> run(const std::string &script, const void *in, size_t nin) {
  ornu_test::TempDir dir("imgoracle");
  if (!dir.ok()) return {};
  const std::string fin = dir.write("in.bin", std::string(static_cast<const char *>(in), nin));
  const std::string fout = dir.file("out.bin");
  const std::string code = "import numpy as np\nIN=\"" + fin + "\"\nOUT=\"" + fout + "\"\n" + script + "\n";
  if (!ornu_test::run_python(code).ok()) return {};
  const std::string bytes = ornu_test::read_file(fout);
  return std::vector<char>(bytes.begin(), bytes.end());
}

template <typename T>
std::vector<T> as(const std::vector<char> &bytes) {
  std::vector<T> v(bytes.size() / sizeof(T));
  if (!v.empty()) std::copy(bytes.begin(), bytes.begin() + static_cast<long>(v.size() * sizeof(T)),
                            reinterpret_cast<char *>(v.data()));
  return v;
}

}  // namespace oracle

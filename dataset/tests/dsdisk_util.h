// Test helpers for the disk code: a private temporary directory and small
// file utilities.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/oracle.h"

namespace dsdisk_test {

// A fresh directory under /tmp, removed (recursively) on destruction.
class TempDir : public ornu_test::TempDir {
 public:
  TempDir() : ornu_test::TempDir("dsdisk") {}
};

inline std::string slurp(const std::string &f) { return ornu_test::read_file(f); }

inline void spit(const std::string &f, const std::string &text) { ornu_test::write_file(f, text); }

inline bool exists(const std::string &f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0;
}

}  // namespace dsdisk_test

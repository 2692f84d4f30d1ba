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

namespace dsdisk_test {

// A fresh directory under /tmp, removed (recursively) on destruction.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/dsdisk_XXXXXX";
    char *d = mkdtemp(tmpl);
    path_ = d ? d : "/tmp";
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (path_.rfind("/tmp/dsdisk_", 0) == 0) (void)!system(cmd.c_str());
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string slurp(const std::string &f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::string &f, const std::string &text) {
  std::ofstream out(f, std::ios::binary);
  out << text;
}

inline bool exists(const std::string &f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0;
}

}  // namespace dsdisk_test

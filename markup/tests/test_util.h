// Small helpers shared by the markup tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace markup_test {

// Runs the oracle python with a script (written to a temporary file) and
// returns its standard output.
inline std::string run_python(const std::string &script, const std::string &args = "") {
  char path[] = "/tmp/markup_oracle_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return "";
  if (write(fd, script.data(), script.size()) != (ssize_t)script.size()) {
    close(fd);
    return "";
  }
  close(fd);
  std::string cmd = std::string(ORNU_PYTHON) + " " + path + " " + args;
  FILE *fp = popen(cmd.c_str(), "r");
  std::string out;
  if (fp) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
    pclose(fp);
  }
  unlink(path);
  return out;
}

// A private temporary directory removed with its files at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/markup_test_XXXXXX";
    char *p = mkdtemp(t);
    path = p ? p : "/tmp";
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  std::string file(const std::string &name) const { return path + "/" + name; }
};

inline std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace markup_test

// Shared helpers of the atlas tests: a private temporary directory, the
// environment the registry reads, and running the Debian python as oracle.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "atlas/space_registry.h"

namespace atlas_test {

inline std::string make_temp_dir() {
  char tmpl[] = "/tmp/atlas_test_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? std::string(d) : std::string();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
}

inline void remove_tree(const std::string& dir) {
  if (dir.size() < 16 || dir.rfind("/tmp/atlas_test_", 0) != 0) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Runs python code (ORNU_PYTHON) and returns its standard output.
inline std::string python(const std::string& code) {
  std::string dir = make_temp_dir();
  std::string script = dir + "/s.py";
  write_file(script, code);
  std::string out;
  std::string cmd = std::string(ORNU_PYTHON) + " '" + script + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (p) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  remove_tree(dir);
  return out;
}

// A registry built from the description files of a fresh directory (or
// none): the directory is the only atlas path and the home directory.
class RegistryEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    setenv("ORNU_ATLAS_PATH", dir_.c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    for (const char* v : {"ORNU_SUPP_ATLAS", "ORNU_LOCAL_ATLAS", "ORNU_SUPP_ATLAS_DIR", "ORNU_PLUGINPATH",
                          "ORNU_PLUGIN_PATH", "ORNU_TEMPLATE_SPACE_LIST", "ORNU_DEFAULT_STD_SPACE"})
      unsetenv(v);
    set_atlas_debug_level(0);
    reset_global_atlas_lists();
  }
  void TearDown() override {
    reset_global_atlas_lists();
    remove_tree(dir_);
  }
  void write_spaces(const std::string& text) { write_file(dir_ + "/ORNU_atlas_spaces.zarl", text); }
  std::string dir_;
};

}  // namespace atlas_test

// Shared helpers of the atlas tests: a private temporary directory, the
// environment the registry reads, and running the Debian python as oracle.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "atlas/space_registry.h"
#include "tests/support/oracle.h"

namespace atlas_test {

inline void write_file(const std::string& path, const std::string& text) { ornu_test::write_file(path, text); }

// Runs python code (ORNU_PYTHON) and returns its standard output.
inline std::string python(const std::string& code) { return ornu_test::run_python(code).out; }

// A registry built from the description files of a fresh directory (or
// none): the directory is the only atlas path and the home directory.
class RegistryEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<ornu_test::TempDir>("atlas_test");
    dir_ = tmp_->path();
    ASSERT_FALSE(dir_.empty());
    setenv("ORNU_ATLAS_PATH", dir_.c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    // The program search path is searched for description files too: point
    // it at an empty folder of its own.
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    std::filesystem::create_directory(dir_ + "/bin");
    setenv("PATH", (dir_ + "/bin").c_str(), 1);
    for (const char* v : {"ORNU_SUPP_ATLAS", "ORNU_LOCAL_ATLAS", "ORNU_SUPP_ATLAS_DIR", "ORNU_PLUGINPATH",
                          "ORNU_PLUGIN_PATH", "ORNU_TEMPLATE_SPACE_LIST", "ORNU_DEFAULT_STD_SPACE"})
      unsetenv(v);
    set_atlas_debug_level(0);
    reset_global_atlas_lists();
  }
  void TearDown() override {
    reset_global_atlas_lists();
    setenv("PATH", saved_path_.c_str(), 1);
    tmp_.reset();
  }
  void write_spaces(const std::string& text) { write_file(dir_ + "/ORNU_atlas_spaces.zarl", text); }
  std::unique_ptr<ornu_test::TempDir> tmp_;
  std::string dir_;
  std::string saved_path_;
};

}  // namespace atlas_test

#pragma once
// Runs a program as a child process with a chosen environment and collects
// its exit status and what it wrote on stdout and stderr.

#include <string>
#include <vector>

#include "tests/support/oracle.h"

struct ChildResult {
  int status = -1;     // exit status, or 128 + signal when killed
  std::string out;     // stdout
  std::string err;     // stderr
};

// env: "NAME=value" entries; the child gets only these plus PATH and the
// sanitizer options of the parent.
ChildResult run_child(const std::string& prog, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd = "");

// Path of the runtime driver program in the build tree.
std::string driver_path();

// A fresh temporary directory, removed with its files at the end of scope.
struct TempDir {
  ornu_test::TempDir dir{"ornu_rt"};
  std::string path = dir.path();
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const { dir.write(name, text); }
  std::string read(const std::string& name) const { return dir.read(name); }
};

#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TempDir::TempDir() {
  char tmpl[] = "/tmp/ornu_rt_XXXXXX";
  char* p = ::mkdtemp(tmpl);
  path = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(file(name), std::ios::binary);
  out << text;
}

std::string TempDir::read(const std::string& name) const { return slurp(file(name)); }

std::string driver_path() {
  const char* root = std::getenv("ORNU_BINARY_ROOT");
  std::string r = root ? root : ORNU_BINARY_ROOT;
  return r + "/bin/ornu_runtime_driver";
}

ChildResult run_child(const std::string& prog, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd) {
  ChildResult res;
  TempDir io;
  std::string outp = io.file("out"), errp = io.file("err");
  std::vector<std::string> e = env;
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* v = std::getenv(keep);
    if (v != nullptr) e.push_back(std::string(keep) + "=" + v);
  }
  std::vector<char*> argv, envp;
  argv.push_back(const_cast<char*>(prog.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& x : e) envp.push_back(const_cast<char*>(x.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return res;
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (WIFEXITED(st))
    res.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    res.status = 128 + WTERMSIG(st);
  res.out = slurp(outp);
  res.err = slurp(errp);
  return res;
}

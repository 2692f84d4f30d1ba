/*
 * Runs child programs for tests and hands back their exit status and output, keeping the files
 * this takes in temporary directories. Python code given as text becomes a script file, then an
 * argument vector, and ends in run_program, which spawns the child with its output sent to files,
 * waits, and only then reads them. Each directory lives as long as a TempDir in scope, so output
 * is copied into strings before it goes. Failures come back as values: a status of -1, an empty
 * string or false.
 */
#include "tests/support/oracle.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char **environ;

namespace ornu_test {

namespace {

namespace fs = std::filesystem;

// Makes every directory below root writable so that its entries can go.
void make_writable(const fs::path &root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator opens a directory only when it is incremented past it, so the permissions added
  // in the body come in time for the descent. Symbolic links are skipped because fs::permissions
  // follows them and would change a target outside the tree.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_directory(e2) && !it->is_symlink(e2))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, e2);
  }
}

}  // namespace

RunResult run_program(const std::string &prog, const std::vector<std::string> &args, const RunOptions &opt) {
  RunResult res;
  TempDir io("ornu_run");
  if (!io.ok()) return res;
  const std::string outp = io.file("out"), errp = io.file("err");

  std::vector<char *> argv, envp;
  argv.push_back(const_cast<char *>(prog.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  char **envv = environ;
  if (opt.env != nullptr) {
    for (const std::string &x : *opt.env) envp.push_back(const_cast<char *>(x.c_str()));
    envp.push_back(nullptr);
    envv = envp.data();
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (opt.null_stdin) posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // The child performs these actions in the order they are added, so descriptor 1 is already the
  // output file when merge duplicates it onto 2. Both then share one file offset and neither
  // overwrites the other.
  posix_spawn_file_actions_addopen(&fa, 1, outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (opt.err == ErrorStream::capture)
    posix_spawn_file_actions_addopen(&fa, 2, errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  else if (opt.err == ErrorStream::merge)
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  if (!opt.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, opt.cwd.c_str());
  pid_t pid = -1;
  // posix_spawn does not search PATH, so prog must be a path.
  const int rc = ::posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envv);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return res;
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return res;
  }
  // A child killed by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFEXITED(st))
    res.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    res.status = 128 + WTERMSIG(st);
  res.out = read_file(outp);
  if (opt.err == ErrorStream::capture) res.err = read_file(errp);
  return res;
}

const char *python_path() { return ORNU_PYTHON; }

RunResult run_python_file(const std::string &script, const std::vector<std::string> &args, const RunOptions &opt) {
  std::vector<std::string> a;
  a.reserve(args.size() + 1);
  a.push_back(script);
  a.insert(a.end(), args.begin(), args.end());
  return run_program(python_path(), a, opt);
}

RunResult run_python(const std::string &code, const std::vector<std::string> &args, const RunOptions &opt) {
  TempDir dir("ornu_py");
  if (!dir.ok()) return {};
  return run_python_file(dir.write("oracle.py", code), args, opt);
}

std::vector<double> parse_numbers(const std::string &text) {
  std::vector<double> v;
  const char *c = text.c_str();
  for (;;) {
    char *end = nullptr;
    const double x = std::strtod(c, &end);
    // strtod skips leading white space and leaves end at c when it converts nothing, which covers
    // both a word and the end of the text: "7 x 9" gives only 7.
    if (end == c) break;
    v.push_back(x);
    c = end;
  }
  return v;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a write that fails only then still counts in the result.
  out.close();
  return !out.fail();
}

TempDir::TempDir(const std::string &tag) {
  std::string tmpl = "/tmp/" + tag + "_XXXXXX";
  if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // Entries of a read-only directory cannot be unlinked, so permissions are opened up before the
  // removal.
  make_writable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &name, const std::string &text) const {
  const std::string p = file(name);
  write_file(p, text);
  return p;
}

std::string TempDir::read(const std::string &name) const { return read_file(file(name)); }

}  // namespace ornu_test

// Shared helpers of the unit tests: running a program or a numpy oracle with
// an argument vector (no shell), reading the numbers it prints, and a private
// temporary directory.  Standard C++ and POSIX only, so the tests of every
// layer may link it.
#pragma once

#include <string>
#include <vector>

namespace ornu_test {

// What a child process did: its exit status (128 + signal when killed, -1
// when it could not be started) and what it wrote.
struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error (empty unless captured)
  bool ok() const { return status == 0; }
};

// Where the child's standard error goes.
enum class ErrorStream {
  inherit,  // the test's own standard error (tracebacks show in the log)
  capture,  // into RunResult::err
  merge     // into RunResult::out, interleaved with standard output
};

struct RunOptions {
  ErrorStream err = ErrorStream::inherit;
  std::string cwd;                   // working directory of the child ("" = the test's)
  const std::vector<std::string> *env = nullptr;  // "NAME=value" entries; null = the test's environment
  bool null_stdin = true;            // read standard input from /dev/null
};

// Options that differ from the defaults only in where standard error goes.
inline RunOptions error_to(ErrorStream err) {
  RunOptions o;
  o.err = err;
  return o;
}

// Runs prog (a path) with the arguments and waits for it.
RunResult run_program(const std::string &prog, const std::vector<std::string> &args,
                      const RunOptions &opt = {});

// The oracle interpreter: Debian's python3 with numpy, scipy and nibabel.
const char *python_path();

// Runs the python script text with the arguments (sys.argv[1:]).
RunResult run_python(const std::string &code, const std::vector<std::string> &args = {},
                     const RunOptions &opt = {});

// Runs the python script file with the arguments.
RunResult run_python_file(const std::string &script, const std::vector<std::string> &args = {},
                          const RunOptions &opt = {});

// Every number of the text, read left to right while the text holds numbers
// separated by white space; reading stops at the first word that is not one.
std::vector<double> parse_numbers(const std::string &text);

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string &path);

// Writes text to a file; false when it cannot be written.
bool write_file(const std::string &path, const std::string &text);

// A fresh private directory under /tmp, made with mkdtemp and removed with
// everything in it (read-only parts included) at the end of scope.  When it
// cannot be made, path() is empty and nothing is removed.
class TempDir {
 public:
  explicit TempDir(const std::string &tag = "ornu_test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Writes a file of the directory and returns its path.
  std::string write(const std::string &name, const std::string &text) const;
  std::string read(const std::string &name) const;

 private:
  std::string path_;
};

}  // namespace ornu_test

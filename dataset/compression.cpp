#include "dataset/compression.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/environ.h"
#include "runtime/program_lookup.h"

namespace {

const char *const kSuffix[5] = {".gz", ".bz2", ".Z", ".gz", ".briz"};

// Argument vectors (program first); the file name is added by the caller
// for readers, and the output goes to an opened descriptor for writers.
struct Commands {
  std::vector<std::string> read[5] = {
      {"gzip", "-dc"}, {"bzip2", "-dc"}, {"uncompress", "-c"}, {"pigz", "-dc"}, {"vorzip", "-c"}};
  std::vector<std::string> write[5] = {{"gzip", "-1c"}, {"bzip2", "-1c"}, {"compress"}, {"pigz", "-1c"}, {"cat"}};
  bool writable[5] = {true, true, true, true, false};
};

Commands &commands() {
  static Commands c;
  return c;
}

bool setup_done = false;
int write_compression = COMPRESS_NOFILE;  // not yet read

struct StreamInfo {
  pid_t pid;    // child compressor, or -1 for a plain file
  bool writer;  // a piped writer (counts toward the SIGPIPE guard)
  bool status2_ok = false;  // "compress" exits 2 when the output is not smaller: still valid
};
std::map<int, StreamInfo> streams;  // keyed by file descriptor
int piped_writers = 0;
struct sigaction saved_sigpipe;

bool is_regular(const char *p) {
  struct stat st;
  return p != nullptr && stat(p, &st) == 0 && S_ISREG(st.st_mode);
}

// Full path of a program found on PATH, or "".
std::string on_path(const char *prog) {
  const char *path = getenv("PATH");
  if (path == nullptr) return "";
  std::string all(path);
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    std::string dir = all.substr(i, j - i);
    if (!dir.empty()) {
      std::string full = dir + "/" + prog;
      if (access(full.c_str(), X_OK) == 0 && is_regular(full.c_str())) return full;
    }
    i = j + 1;
  }
  return "";
}

void COMPRESS_remember_stream(FILE *fp, pid_t pid, bool writer = false, bool status2_ok = false) {
  if (fp == nullptr) return;
  if (streams.size() >= 16) fprintf(stderr, "\n*** ORNU compressor table overflow!\n");
  // Every stream is tracked (also beyond 16) so that its child is waited for.
  streams[fileno(fp)] = StreamInfo{pid, writer, status2_ok};
}

std::string with_suffix(const char *fname, int code) {
  std::string s(fname);
  if (code >= 0 && code <= COMPRESS_LASTCODE && !COMPRESS_has_suffix(fname, code)) s += kSuffix[code];
  return s;
}

// True when the program of argv[0] can be run; otherwise says so, naming it.
bool program_present(const std::string &prog, const char *fname) {
  bool ok = prog.find('/') != std::string::npos ? access(prog.c_str(), X_OK) == 0 : !on_path(prog.c_str()).empty();
  if (!ok)
    fprintf(stderr, "** ERROR: cannot process %s: compressor program '%s' is not installed (not found on PATH)\n",
            fname, prog.c_str());
  return ok;
}

// A larger pipe buffer means fewer switches between us and the compressor
// (a bigger buffer is only a hint: failure is harmless).
void widen_pipe(int fd) {
#ifdef F_SETPIPE_SZ
  (void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
  (void)fd;
#endif
}

// Starts argv with stdin/stdout redirected to the given descriptors.
pid_t spawn(const std::vector<std::string> &argv, int in_fd, int out_fd) {
  std::vector<char *> av;
  for (auto &a : argv) av.push_back(const_cast<char *>(a.c_str()));
  av.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (in_fd >= 0 && in_fd != 0) dup2(in_fd, 0);
    if (out_fd >= 0 && out_fd != 1) dup2(out_fd, 1);
    execvp(av[0], av.data());
    fprintf(stderr, "** cannot run compressor program '%s': %s\n", av[0], strerror(errno));
    _exit(127);
  }
  return pid;
}

}  // namespace

const char *COMPRESS_suffix(int code) {
  return (code >= 0 && code <= COMPRESS_LASTCODE) ? kSuffix[code] : "";
}

int THD_set_write_compression(int code) {
  write_compression = (code >= -1 && code <= COMPRESS_LASTCODE) ? code : -1;
  return write_compression;
}

int THD_init_write_compression(void) {
  const char *v = my_getenv("ORNU_COMPRESSOR");
  int c = -1;
  if (v != nullptr) {
    if (strcmp(v, "GZIP") == 0) c = 0;
    else if (strcmp(v, "BZIP2") == 0) c = 1;
    else if (strcmp(v, "COMPRESS") == 0) c = 2;
    else if (strcmp(v, "PIGZ") == 0) c = 3;
    else if (strcmp(v, "VORZIP") == 0) c = 4;
  }
  write_compression = c;
  return c;
}

int THD_get_write_compression(void) {
  if (write_compression == COMPRESS_NOFILE) THD_init_write_compression();
  return write_compression;
}

int COMPRESS_has_suffix(const char *fname, int code) {
  if (code < 0) return 1;
  if (code > COMPRESS_LASTCODE) return 0;
  if (fname == nullptr) return 0;
  size_t n = strlen(fname), m = strlen(kSuffix[code]);
  return (n > m && strcmp(fname + n - m, kSuffix[code]) == 0) ? 1 : 0;
}

int COMPRESS_is_file(const char *pathname) { return is_regular(pathname) ? 1 : 0; }

int COMPRESS_filecode(const char *fname) {
  if (fname == nullptr || *fname == '\0') return COMPRESS_NOFILE;
  for (int c = 0; c <= COMPRESS_LASTCODE; c++) {
    size_t n = strlen(fname), m = strlen(kSuffix[c]);
    if (n > m && strcmp(fname + n - m, kSuffix[c]) == 0) return is_regular(fname) ? c : COMPRESS_NOFILE;
  }
  if (is_regular(fname)) return COMPRESS_NONE;
  for (int c = 0; c <= COMPRESS_LASTCODE; c++) {
    std::string s = std::string(fname) + kSuffix[c];
    if (is_regular(s.c_str())) return c;
  }
  return COMPRESS_NOFILE;
}

char *COMPRESS_add_suffix(const char *fname, int code) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  std::string s = with_suffix(fname, code);
  return strdup(s.c_str());
}

char *COMPRESS_real_filename(const char *fname) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  int c = COMPRESS_filecode(fname);
  if (c == COMPRESS_NOFILE) return nullptr;
  return strdup(with_suffix(fname, c).c_str());
}

void COMPRESS_setup_programs(void) {
  if (setup_done) return;
  bool no_pigz = ORNU_yesenv("ORNU_DONT_USE_PIGZ");
  setup_done = true;
  if (getenv("SKIP_COMPRESS_SETUP") != nullptr) return;
  // A compression the program has chosen already survives the set-up.
  int code = write_compression == COMPRESS_NOFILE ? THD_init_write_compression() : write_compression;
  Commands &cm = commands();
  auto find = [](const char *nm) {
    const char *p = THD_find_executable(nm);
    return std::string(p != nullptr ? p : "");
  };
  std::string prog;
  if (code == 0) prog = find("gzip");
  if (code == 3) prog = find("pigz");
  if (prog.empty() && !no_pigz) prog = find("pigz");
  if (prog.empty()) prog = find("gzip");
  if (!prog.empty()) {
    cm.read[0] = cm.read[3] = {prog, "-dc"};
    cm.write[0] = cm.write[3] = {prog, "-1c"};
  } else {
    cm.writable[0] = cm.writable[3] = false;
  }
  std::string bz = find("pbzip2");
  if (bz.empty()) bz = find("bzip2");
  if (!bz.empty()) {
    cm.read[1] = {bz, "-dc"};
    cm.write[1] = {bz, "-1c"};
  } else {
    cm.writable[1] = false;
  }
}

FILE *COMPRESS_open_reader(const char *fname) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  COMPRESS_setup_programs();
  int code = COMPRESS_filecode(fname);
  if (code == COMPRESS_NOFILE) return nullptr;
  if (code == COMPRESS_NONE) {
    FILE *fp = fopen(fname, "rb");
    COMPRESS_remember_stream(fp, -1);
    return fp;
  }
  std::string real = with_suffix(fname, code);
  if (!program_present(commands().read[code][0], real.c_str())) return nullptr;
  // Check the compressed file can be opened before starting a child for it.
  int in = open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return nullptr;
  int pfd[2];
  if (pipe2(pfd, O_CLOEXEC) != 0) {
    close(in);
    return nullptr;
  }
  widen_pipe(pfd[0]);
  close(in);
  // The file name is one argument of the decompressor, as in "gzip -dc file".
  std::vector<std::string> argv = commands().read[code];
  argv.push_back(real[0] == '-' ? "./" + real : real);
  pid_t pid = spawn(argv, -1, pfd[1]);
  close(pfd[1]);
  if (pid < 0) {
    close(pfd[0]);
    return nullptr;
  }
  FILE *fp = fdopen(pfd[0], "rb");
  if (fp == nullptr) {
    close(pfd[0]);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  COMPRESS_remember_stream(fp, pid);
  return fp;
}

// Opens the exact output path (no suffix logic) for writing through code's
// compressor; out_fd is an already created descriptor for that path.
static FILE *open_writer_fd(int out_fd, int code) {
  Commands &cm = commands();
  if (code >= 0 && code <= COMPRESS_LASTCODE && cm.writable[code] && !program_present(cm.write[code][0], "output")) {
    close(out_fd);
    return nullptr;
  }
  if (code < 0 || code > COMPRESS_LASTCODE || !cm.writable[code]) {
    FILE *fp = fdopen(out_fd, "wb");
    if (fp == nullptr) close(out_fd);
    COMPRESS_remember_stream(fp, -1);
    return fp;
  }
  int pfd[2];
  if (pipe2(pfd, O_CLOEXEC) != 0) {
    close(out_fd);
    return nullptr;
  }
  widen_pipe(pfd[1]);
  // A writer whose compressor has died must see EPIPE, not be killed.
  if (piped_writers++ == 0) {
    struct sigaction ign;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &saved_sigpipe);
  }
  pid_t pid = spawn(cm.write[code], pfd[0], out_fd);
  close(pfd[0]);
  close(out_fd);
  if (pid < 0) {
    close(pfd[1]);
    if (--piped_writers == 0) sigaction(SIGPIPE, &saved_sigpipe, nullptr);
    return nullptr;
  }
  FILE *fp = fdopen(pfd[1], "wb");
  if (fp == nullptr) {
    close(pfd[1]);
    waitpid(pid, nullptr, 0);
    if (--piped_writers == 0) sigaction(SIGPIPE, &saved_sigpipe, nullptr);
    return nullptr;
  }
  COMPRESS_remember_stream(fp, pid, true, code == COMPRESS_COMPRESS);
  return fp;
}

FILE *COMPRESS_open_writer(const char *fname, int code) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  COMPRESS_setup_programs();
  Commands &cm = commands();
  bool piped = code >= 0 && code <= COMPRESS_LASTCODE && cm.writable[code];
  std::string out = piped ? with_suffix(fname, code) : std::string(fname);
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return open_writer_fd(fd, code);
}

// Internal: used by the brick writer for its temporary file, which it has
// created exclusively itself.
FILE *COMPRESS_open_writer_on_fd(int fd, int code) {
  COMPRESS_setup_programs();
  return open_writer_fd(fd, code);
}

int COMPRESS_writer_is_piped(int code) {
  COMPRESS_setup_programs();
  return (code >= 0 && code <= COMPRESS_LASTCODE && commands().writable[code]) ? 1 : 0;
}

int COMPRESS_close(FILE *fp) {
  if (fp == nullptr) return -1;
  int fd = fileno(fp);
  auto it = streams.find(fd);
  pid_t pid = -1;
  bool writer = false, status2_ok = false;
  if (it != streams.end()) {
    pid = it->second.pid;
    writer = it->second.writer;
    status2_ok = it->second.status2_ok;
    streams.erase(it);
  }
  int rc = fclose(fp);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    bool ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || (status2_ok && WEXITSTATUS(status) == 2));
    // A reader closed before the end stops its decompressor with SIGPIPE.
    if (!writer && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) ok = true;
    if (!ok) rc = (rc != 0) ? rc : -1;
  }
  if (writer && --piped_writers == 0) sigaction(SIGPIPE, &saved_sigpipe, nullptr);
  return rc;
}

int COMPRESS_unlink(const char *fname) {
  char *real = COMPRESS_real_filename(fname);
  if (real == nullptr) return -1;
  int rc = unlink(real);
  free(real);
  return rc;
}

#include "runtime/environ.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/file_system.h"
#include "runtime/home.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

std::atomic<bool> environ_done{false};  // the user's resource file has been chosen
// Set once a lookup's loading has finished with the file chosen (or loading
// was marked done): lookups that see it read the environment without the
// lock.  The environ-done flag itself is set before the file is applied, so
// another thread seeing only that one could read a value not yet set.
std::atomic<bool> loaded{false};
bool inside = false;                     // ORNU_process_environ is running (on the thread holding the lock)
bool warned_once = false;                // the first resource file has been parsed
// One thread at a time reads a resource file into the environment; lookups
// made while it does so on that same thread (messages) pass through.
std::recursive_mutex environ_lock;
int last_file_size = 0;

bool begins_yes(const char* v) { return v != nullptr && (v[0] == 'Y' || v[0] == 'y'); }
bool begins_no(const char* v) { return v != nullptr && (v[0] == 'N' || v[0] == 'n'); }

// Reads the blank-separated tokens of a resource file as "%127s" does
// (a longer run of non-blanks gives several tokens), skipping comments:
// a token that begins with "!" or "//", or is exactly "#", ends its line.
class Tokenizer {
 public:
  explicit Tokenizer(const char* text) : p_(text) {}
  // The next token that is not part of a comment; false at the end.
  bool next(std::string& tok) {
    for (;;) {
      if (!raw(tok)) return false;
      bool comment = tok[0] == '!' || tok.compare(0, 2, "//") == 0 || tok == "#";
      if (!comment) return true;
      while (*p_ && *p_ != '\n') ++p_;
    }
  }

 private:
  bool raw(std::string& tok) {
    while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    if (!*p_) return false;
    const char* b = p_;
    while (*p_ && !std::isspace(static_cast<unsigned char>(*p_)) && p_ - b < 127) ++p_;
    tok.assign(b, size_t(p_ - b));
    return true;
  }
  const char* p_;
};

bool is_header(const std::string& t) { return t.compare(0, 3, "***") == 0; }

// The user's resource file: ~/.ornurc, else ~/ORNU.ornurc.  Never a file in
// the working directory; without any home directory there is no user file.
std::string user_resource_file() {
  std::string home = ORNU_home_directory();
  if (home.empty()) return std::string();
  std::string base = home == "/" ? std::string() : home;
  std::string a = base + "/.ornurc";
  if (THD_is_file(a.c_str())) return a;
  return base + "/ORNU.ornurc";
}

}  // namespace

int ORNU_suck_file_len(void) { return last_file_size; }

char* ORNU_suck_fifo(const char* fname) {
  ENTRY("ORNU_suck_fifo");
  last_file_size = 0;
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  int fd = ::open(fname, O_RDONLY);
  if (fd < 0) RETURN(nullptr);
  size_t cap = 8196, total = 0;
  char* buf = static_cast<char*>(std::malloc(cap));
  if (buf == nullptr) {
    ::close(fd);
    RETURN(nullptr);
  }
  while (total < 8388608) {
    ssize_t n = ::read(fd, buf + total, 8192);
    if (n <= 0) break;
    total += size_t(n);
    char* nb = static_cast<char*>(std::realloc(buf, total + 8196));
    if (nb == nullptr) break;
    buf = nb;
    cap = total + 8196;
  }
  ::close(fd);
  char* nb = static_cast<char*>(std::realloc(buf, total + 4));
  if (nb != nullptr) buf = nb;
  buf[total] = '\0';
  last_file_size = int(total);
  RETURN(buf);
}

char* ORNU_suck_file(const char* fname) {
  ENTRY("ORNU_suck_file");
  last_file_size = 0;
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  if (THD_is_fifo(fname)) RETURN(ORNU_suck_fifo(fname));
  int64_t len = THD_filesize(fname);
  if (len < 1 || len > INT32_MAX - 8) RETURN(nullptr);
  int fd = ::open(fname, O_RDONLY);
  if (fd < 0) RETURN(nullptr);
  char* buf = static_cast<char*>(std::calloc(size_t(len) + 4, 1));
  if (buf == nullptr) {
    ::close(fd);
    RETURN(nullptr);
  }
  // read() may return less than asked; keep reading until the size or EOF
  size_t got = 0;
  while (got < size_t(len)) {
    ssize_t n = ::read(fd, buf + got, size_t(len) - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got == 0) {
    std::free(buf);
    RETURN(nullptr);
  }
  buf[got] = '\0';
  last_file_size = int(got);
  RETURN(buf);
}

int ORNU_process_environ(const char* fname) {
  ENTRY("ORNU_process_environ");
  const std::lock_guard<std::recursive_mutex> hold(environ_lock);
  inside = true;
  std::string path;
  bool named = fname != nullptr;
  if (named) {
    path = fname;
  } else {
    if (environ_done) {
      inside = false;
      RETURN(0);
    }
    path = user_resource_file();
    environ_done = true;
  }
  char* text = path.empty() ? nullptr : ORNU_suck_file(path.c_str());
  if (text == nullptr || text[0] == '\0') {
    std::free(text);
    inside = false;
    if (!named) environ_done = false;
    RETURN(0);
  }

  int nused = 0;
  bool seen_env = false, in_env = false;
  Tokenizer tz(text);
  std::string tok, sep, val;
  bool have = tz.next(tok);
  while (have) {
    if (is_header(tok)) {
      if (tok == "***END") break;
      in_env = tok == "***ENVIRONMENT";
      if (in_env) seen_env = true;
      have = tz.next(tok);
      continue;
    }
    if (!in_env) {
      have = tz.next(tok);
      continue;
    }
    // a group of three tokens: name, separator (not examined), value
    if (!tz.next(sep)) break;
    if (is_header(sep)) {
      tok = sep;
      continue;
    }
    if (!tz.next(val)) break;
    if (is_header(val)) {
      tok = val;
      continue;
    }
    if (THD_filename_pure(tok.c_str())) {
      const char* old = std::getenv(tok.c_str());
      if (old == nullptr || begins_yes(std::getenv("ORNU_ENVIRON_RESET"))) {
        ::setenv(tok.c_str(), val.c_str(), 1);
      } else if (val != old && !begins_no(std::getenv("ORNU_ENVIRON_WARNINGS"))) {
        INFO_message(
            "Environment variable %s already set to '%s'. Value of '%s' from %s is ignored. \n"
            "To kill such warnings Set ORNU_ENVIRON_WARNINGS to NO",
            tok.c_str(), old, val.c_str(), path.c_str());
      }
      ++nused;
    }
    have = tz.next(tok);
  }

  if (!named && !warned_once) {
    if (!seen_env)
      WARNING_message("didn't find '***ENVIRONMENT' line in ~/.ornurc");
    else if (nused == 0)
      WARNING_message("didn't find any environment equations in ~/.ornurc");
  }
  warned_once = true;
  std::free(text);
  inside = false;
  RETURN(nused);
}

void ORNU_mark_environ_done(void) {
  const std::lock_guard<std::recursive_mutex> hold(environ_lock);
  environ_done = true;
  loaded.store(true, std::memory_order_release);
}
void ORNU_unmark_environ_done(void) {
  const std::lock_guard<std::recursive_mutex> hold(environ_lock);
  environ_done = false;
  loaded.store(false, std::memory_order_release);
}
int ORNU_environ_done(void) { return environ_done ? 1 : 0; }

void ORNU_environ_load_once(void) {
  if (loaded.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::recursive_mutex> hold(environ_lock);
  if (inside) return;
  if (!environ_done) {
    const char* sys = std::getenv("ORNU_SYSTEM_ORNURC");
    if (sys != nullptr) {
      std::string copy(sys);  // the environment may change while it is read
      ORNU_process_environ(copy.c_str());
    }
    ORNU_process_environ(nullptr);
  }
  if (environ_done) loaded.store(true, std::memory_order_release);
}

char* my_getenv(const char* name) {
  if (name == nullptr) return nullptr;
  ORNU_environ_load_once();
  return std::getenv(name);
}

int ORNU_yesenv(const char* name) {
  if (name == nullptr) return 0;
  return begins_yes(my_getenv(name)) ? 1 : 0;
}

int ORNU_noenv(const char* name) {
  if (name == nullptr) return 0;
  return begins_no(my_getenv(name)) ? 1 : 0;
}

double ORNU_numenv(const char* name) {
  if (name == nullptr) return 0.0;
  const char* v = my_getenv(name);
  if (v == nullptr) return 0.0;
  char* end = nullptr;
  double x = std::strtod(v, &end);
  if (end == v) return 0.0;
  switch (*end) {
    case 'K': case 'k': x *= 1024.0; break;
    case 'M': case 'm': x *= 1048576.0; break;
    case 'G': case 'g': x *= 1073741824.0; break;
    default: break;
  }
  return x;
}

double ORNU_numenv_def(const char* name, double dflt) {
  if (name == nullptr) return dflt;
  const char* v = my_getenv(name);
  if (v == nullptr) return dflt;
  char* end = nullptr;
  double x = std::strtod(v, &end);
  return end == v ? dflt : x;
}

int ORNU_setenv(const char* str) {
  if (str == nullptr || std::strlen(str) <= 2) return -1;
  char name[256] = "", value[1024] = "";
  std::sscanf(str, "%255s %1023s", name, value);
  if ((name[0] == '\0' || value[0] == '\0') && std::strchr(str, '=') != nullptr) {
    std::string copy(str);
    copy[copy.find('=')] = ' ';
    name[0] = value[0] = '\0';
    std::sscanf(copy.c_str(), "%255s %1023s", name, value);
  }
  if (name[0] == '\0' || value[0] == '\0') return -1;
  // setenv refuses a name holding "=" ("X=a b"): putting "X=a=b" would give X the value
  // "a=b" the text never held and report success.
  if (::setenv(name, value, 1) != 0) return -1;
  if (std::strcmp(name, "ORNU_DEBUG") == 0) {
    DBG_trace = value[0] == 'y' ? 1 : value[0] == 'Y' ? 2 : 0;
  }
  return 0;
}

int PLIV_suck_file(const char* fname, char** text) {
  if (fname == nullptr || fname[0] == '\0' || text == nullptr) return 0;
  // A missing or empty file, and a FIFO (size 0), give 0 without a read.
  if (THD_filesize(fname) == 0) return 0;
  char* t = ORNU_suck_file(fname);
  if (t == nullptr) return 0;
  *text = t;
  return ORNU_suck_file_len();
}

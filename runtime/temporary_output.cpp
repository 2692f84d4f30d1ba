#include "runtime/temporary_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "runtime/crash.h"
#include "runtime/temporary_files.h"

namespace {

// The longest ending a temporary keeps from its final name.
constexpr size_t kLongestEnding = 32;

// Registry slots of the temporaries this layer has open, by name.
std::vector<std::pair<std::string, int>> g_open;

void forget(const std::string &tmp) {
  for (size_t i = 0; i < g_open.size(); ++i) {
    if (g_open[i].first != tmp) continue;
    ORNU_forget_temporary_file(g_open[i].second);
    g_open.erase(g_open.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Ten random characters of [A-Za-z0-9].
std::string random_tag() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[10];
  if (getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    // No kernel randomness: a clock and process mix still differs per try,
    // and exclusive creation keeps a guessed name harmless.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20) ^
                 (static_cast<uint64_t>(getpid()) << 40);
    for (unsigned char &c : raw) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<unsigned char>(x);
    }
  }
  std::string tag;
  for (unsigned char c : raw) tag += kChars[c % (sizeof kChars - 1)];
  return tag;
}

}  // namespace

THD_fatal_signals_held::THD_fatal_signals_held() {
  sigset_t held;
  ORNU_held_signal_set(&held);
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
  ORNU_hold_outside_signals();
}

THD_fatal_signals_held::~THD_fatal_signals_held() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  ORNU_release_outside_signals();
}

std::string THD_name_ending(const std::string &name) {
  const size_t slash = name.rfind('/'), dot = name.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
}

int THD_create_temporary_output(const std::string &final_name, const std::string &ext, std::string &tmp) {
  // A short name of its own in the final name's folder, so that a final
  // name as long as the file system takes still leaves room for it.  An
  // ending longer than any format's is no format's, and is not kept.
  const bool has_ext = !ext.empty() && ext.size() <= kLongestEnding && final_name.size() > ext.size() &&
                       final_name.compare(final_name.size() - ext.size(), ext.size(), ext) == 0 &&
                       ext.find('/') == std::string::npos;
  const size_t slash = final_name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : final_name.substr(0, slash + 1);
  const std::string tail = has_ext ? ext : std::string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + ".ornu.tmp" + random_tag() + tail;
    THD_fatal_signals_held held;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      tmp = name;
      THD_register_temporary_output(tmp);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

void THD_register_temporary_output(const std::string &tmp) {
  if (tmp.empty()) return;
  g_open.emplace_back(tmp, ORNU_register_temporary_file(tmp.c_str()));
}

bool THD_commit_temporary_output(const std::string &tmp, const std::string &final_name) {
  THD_fatal_signals_held held;
  const mode_t um = umask(0);
  umask(um);
  const bool ok = chmod(tmp.c_str(), 0666 & ~um) == 0 && rename(tmp.c_str(), final_name.c_str()) == 0;
  const int e = errno;
  if (!ok) unlink(tmp.c_str());
  forget(tmp);
  errno = e;
  return ok;
}

void THD_discard_temporary_output(const std::string &tmp) {
  if (tmp.empty()) return;
  THD_fatal_signals_held held;
  unlink(tmp.c_str());
  forget(tmp);
}

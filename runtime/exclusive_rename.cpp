#include "runtime/exclusive_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<int> g_first_way{0};
std::atomic<bool> g_exchange{true};

// The errors by which a file system says it lacks a way (rather than
// refusing this move).
bool unsupported(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

int by_exclusive_rename(const char *from, const char *to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  return errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

int by_link(const char *from, const char *to) {
  if (link(from, to) != 0) return errno;
  (void)unlink(from);
  return 0;
}

// An empty file of this process holds the name, then `from` replaces it.
int by_held_name(const char *from, const char *to) {
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  struct stat held = {};
  const bool known = fstat(fd, &held) == 0;
  close(fd);
  if (rename(from, to) == 0) return 0;
  const int e = errno;
  struct stat now = {};
  if (known && lstat(to, &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) (void)unlink(to);
  return e;
}

}  // namespace

int THD_rename_exclusive(const char *from, const char *to) {
  const int first = g_first_way.load();
  if (first <= 0) {
    const int e = by_exclusive_rename(from, to);
    if (!unsupported(e)) return e;
  }
  if (first <= 1) {
    const int e = by_link(from, to);
    // Hard links refused by the file system (EPERM there) or too many.
    if (e != EPERM && e != EMLINK && !unsupported(e)) return e;
  }
  return by_held_name(from, to);
}

void THD_rename_exclusive_first_way(int way) { g_first_way.store(way); }

int THD_rename_exchange(const char *a, const char *b) {
  if (!g_exchange.load()) return ENOTSUP;
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0) return 0;
  return unsupported(errno) ? ENOTSUP : errno;
#else
  (void)a;
  (void)b;
  return ENOTSUP;
#endif
}

void THD_rename_exchange_allowed(int allowed) { g_exchange.store(allowed != 0); }

/*
 * Writes a text to a temporary file beside the target and renames it over the target only when
 * every step has succeeded. A failure therefore leaves an older target as it was, and is reported
 * under the caller's routine name.
 */
#include "surface/text_file_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/temporary_files.h"

bool PLIV_write_text_file_whole(const char *path, const std::string &text, const char *routine) {
  if (path == nullptr || path[0] == '\0') {
    std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", routine, path ? path : "(null)");
    return false;
  }
  // The temporary lives in the target's directory, so the rename stays
  // within one file system.
  const char *slash = std::strrchr(path, '/');
  const size_t dir_len = slash ? size_t(slash - path) + 1 : 0;
  static const char kTail[] = ".pliv_write.XXXXXX";
  std::vector<char> tb(dir_len + sizeof kTail);
  std::memcpy(tb.data(), path, dir_len);
  std::memcpy(tb.data() + dir_len, kTail, sizeof kTail);
  const int fd = mkstemp(tb.data());
  if (fd < 0) {
    std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", routine, path);
    return false;
  }
  ORNU_temporary_file_guard guard(tb.data());
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    // A write cut short by a signal is tried again; a partial write moves done forward and the
    // loop sends the rest.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else done += size_t(w);
  }
  if (ok) {
    // The mask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; with mask 022 it becomes 0644 here.
    const mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(fd, 0644 & ~mask) == 0;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tb.data(), path) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "Error %s: Failed to write %s: %s\n", routine, path, std::strerror(errno));
    unlink(tb.data());
    return false;
  }
  return true;
}

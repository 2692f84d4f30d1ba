/*
 * Tells whether a path names a readable regular file within a byte limit, and reads such a file
 * whole. Problems come back as phrases that can follow the file's name; an empty phrase means none
 * was found. The reader checks the descriptor it has opened instead of the path, so its verdict
 * applies to the very file it reads.
 */
#include "runtime/whole_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The phrase for a file of mode m that is not a regular file, or empty.
std::string kind_problem(mode_t m) {
  if (S_ISREG(m)) return "";
  if (S_ISDIR(m)) return "is a directory, not a file";
  if (S_ISCHR(m) || S_ISBLK(m)) return "is a device, not a regular file";
  if (S_ISFIFO(m) || S_ISSOCK(m)) return "is a FIFO or socket, not a regular file";
  return "is not a regular file";
}

std::string size_problem(size_t max_bytes) { return "is larger than " + std::to_string(max_bytes) + " bytes"; }

std::string open_problem(int err) {
  // ENOTDIR arises when a parent in the path is a plain file, as in "a.txt/b", so nothing can
  // exist there either.
  if (err == ENOENT || err == ENOTDIR) return "does not exist";
  return std::string("cannot be opened: ") + std::strerror(err);
}

}  // namespace

std::string ORNU_regular_file_problem(const char *name) {
  if (name == nullptr || name[0] == '\0') return "is an empty name";
  struct stat st;
  if (stat(name, &st) != 0) return open_problem(errno);
  std::string why = kind_problem(st.st_mode);
  if (!why.empty()) return why;
  if (access(name, R_OK) != 0) return open_problem(errno);
  return "";
}

std::string ORNU_non_regular_file_problem(const char *name) {
  struct stat st;
  // A failed stat also gives the empty phrase, so an empty result does not prove that the file
  // exists.
  if (name == nullptr || stat(name, &st) != 0) return "";
  return kind_problem(st.st_mode);
}

std::string ORNU_file_read_problem(const char *name, size_t max_bytes) {
  struct stat st;
  if (name == nullptr || stat(name, &st) != 0) return "";
  std::string why = kind_problem(st.st_mode);
  if (why.empty() && static_cast<unsigned long long>(st.st_size) > max_bytes) why = size_problem(max_bytes);
  return why;
}

bool ORNU_read_whole_file(const char *name, std::string &text, std::string &why, size_t max_bytes) {
  text.clear();
  why.clear();
  if (name == nullptr || name[0] == '\0') {
    why = "is an empty name";
    return false;
  }
  // Non-blocking open: a FIFO without a writer must not hang the check.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = open_problem(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    why = std::string("could not be read: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  why = kind_problem(st.st_mode);
  if (why.empty() && static_cast<unsigned long long>(st.st_size) > max_bytes)
    why = size_problem(max_bytes);
  if (!why.empty()) {
    close(fd);
    return false;
  }
  text.reserve(static_cast<size_t>(st.st_size));
  char piece[65536];
  while (true) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("could not be read: ") + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    // The limit is tested again because a file can grow after fstat or report size 0, as many
    // under /proc do. With a limit of 100 and 90 bytes held, 10 more pass but 20 stop the read.
    if (text.size() + static_cast<size_t>(n) > max_bytes) {
      why = size_problem(max_bytes);
      break;
    }
    text.append(piece, static_cast<size_t>(n));
  }
  close(fd);
  if (!why.empty()) {
    // A failed read hands back no partial text.
    text.clear();
    text.shrink_to_fit();
    return false;
  }
  return true;
}

/*
 * Writes a text output into a temporary file and commits it to the final name only once every byte
 * is written and the close has succeeded. A memory stream is first closed and copied, then takes
 * the same route. Neither writer checks whether the name is taken, so callers must ask that
 * beforehand.
 */
#include "surface/mesh/text_file_writes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/temporary_output.h"
#include "runtime/file_system.h"

bool PLIV_write_text_file_whole(const char *path, const std::string &text, const char *routine, bool headed,
                                void (*open_failed)(const char *path)) {
  std::string tmp;
  const int fd = (path != nullptr && path[0] != '\0') ? THD_create_temporary_output(path, "", tmp) : -1;
  if (fd < 0) {
    if (open_failed != nullptr)
      open_failed(path ? path : "(null)");
    else if (headed)
      std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", routine, path ? path : "(null)");
    else
      std::fprintf(stderr, "Failed in opening %s for writing.\n", path ? path : "(null)");
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried from the same offset. A short write only advances `done`,
    // and a result of 0 counts as failure so that the loop cannot spin.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      ok = false;
    else
      done += size_t(w);
  }
  // A write error may surface only at close, so a failed close also prevents the commit.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "Error %s: Failed to write %s: %s\n", routine, path, std::strerror(errno));
    THD_discard_temporary_output(tmp);
    return false;
  }
  if (!THD_commit_temporary_output(tmp, path)) {
    std::fprintf(stderr, "Error %s: Failed to write %s: %s\n", routine, path, std::strerror(errno));
    return false;
  }
  return true;
}

bool PLIV_output_name_taken(const char *name) { return THD_name_exists(name) != 0; }

bool PLIV_write_memstream_whole(FILE *fp, char **text, size_t *len, const char *path, const char *routine,
                                void (*open_failed)(const char *path)) {
  const bool closed = fp != nullptr && std::fclose(fp) == 0;
  bool ok = closed && *text != nullptr;  // the stream sets the buffer when it is closed
  if (ok)
    ok = PLIV_write_text_file_whole(path, std::string(*text, *len), routine, true, open_failed);
  else
    std::fprintf(stderr, "Error %s: Failed in writing %s.\n", routine, path ? path : "(null)");
  // The buffer is freed on success and failure alike, so `*text` must be null or heap memory even
  // when `fp` is null.
  std::free(*text);
  *text = nullptr;
  return ok;
}

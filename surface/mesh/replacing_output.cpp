/*
 * Creates a temporary, lets the caller's function fill it by name, and commits it under the final
 * name only if that function succeeds. The overwrite rule is checked before any work and again
 * just before the commit.
 */
#include "surface/mesh/replacing_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dataset/temporary_output.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/mesh/text_file_writes.h"

bool PLIV_write_replacing(const std::string &final_name, const std::string &ext, const char *routine,
                          const std::function<bool(const std::string &tmp)> &write, bool replace_ok) {
  // Any one of three things lets the write go on: replace_ok, a free name, or the global overwrite
  // permission.
  auto refused = [&]() {
    if (replace_ok || !PLIV_output_name_taken(final_name.c_str()) || THD_overwrite_allowed()) return false;
    fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", routine, final_name.c_str());
    return true;
  };
  if (refused()) return false;
  std::string tmp;
  {
    THD_fatal_signals_held held;
    const int fd = THD_create_temporary_output(final_name, ext, tmp);
    if (fd < 0) {
      fprintf(stderr, "Error %s: cannot create a temporary file for %s (%s).\n", routine, final_name.c_str(),
              strerror(errno));
      return false;
    }
    // Only the name is handed on, so write has to open the file itself.
    close(fd);
  }
  if (!write(tmp)) {
    THD_discard_temporary_output(tmp);
    return false;
  }
  if (refused()) {  // the file appeared while writing
    THD_discard_temporary_output(tmp);
    return false;
  }
  if (!THD_commit_temporary_output(tmp, final_name)) {
    fprintf(stderr, "Error %s: cannot rename the output into place as %s (%s).\n", routine, final_name.c_str(),
            strerror(errno));
    return false;
  }
  return true;
}

/*
 * Opening makes a temporary file and wraps its descriptor in a stdio stream; closing either
 * commits it to the final name or discards it.
 */
#include "dataset/series/output_beside.h"

#include <unistd.h>

#include "dataset/temporary_output.h"

FILE *THD_open_output_beside(const std::string &final_name, std::string &tmp) {
  THD_fatal_signals_held held;
  const int fd = THD_create_temporary_output(final_name, "", tmp);
  if (fd < 0) return nullptr;
  FILE *fp = fdopen(fd, "w");
  if (fp == nullptr) {
    close(fd);
    THD_discard_temporary_output(tmp);
  }
  return fp;
}

bool THD_close_output_beside(FILE *fp, const std::string &tmp, const std::string &final_name, bool ok) {
  if (fp == nullptr) return false;
  // fclose stands first in the test so that the stream is closed even when ok is already false.
  ok = (std::fclose(fp) == 0) && ok;
  if (!ok) {
    THD_discard_temporary_output(tmp);
    return false;
  }
  return THD_commit_temporary_output(tmp, final_name);
}

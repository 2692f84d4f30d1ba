/*
 * Writes a GIFTI image through a chain of steps, each run only if the one before succeeded: the
 * argument and name checks, the temporary file, the write, the read-back and the rename. The GIFTI
 * lock is held from the first check to the return, and the checked reader called in between takes
 * it again, which works because it is recursive. Each failure prints a message and returns 1.
 */
#include "surface/gifti/gifti_file_writing.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dataset/temporary_output.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "surface/gifti/gifti_file_checks.h"

namespace {

bool ends_with(const std::string &s, const char *tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The written file reads back with as many arrays, of the same types and
// sizes, as the image written.
bool reads_back(const char *tmp, const gifti_image *gim, int write_data) {
  gifti_image *back = gifti_read_checked(tmp, write_data);
  if (back == nullptr) return false;
  // Equal counts are established first, so the loop never indexes past the end of back->darray.
  bool same = back->numDA == gim->numDA;
  for (int i = 0; same && i < gim->numDA; ++i) {
    const giiDataArray *a = gim->darray[i], *b = back->darray[i];
    same = a != nullptr && b != nullptr && a->datatype == b->datatype && a->nvals == b->nvals &&
           (!write_data || b->data != nullptr || b->nvals == 0);
  }
  gifti_free_image(back);
  return same;
}

}  // namespace

int gifti_write_checked(gifti_image *gim, const char *fname, int write_data, bool replace_ok) {
  auto hold = gifti_library_lock();
  if (gim == nullptr || fname == nullptr || fname[0] == '\0') {
    ERROR_message("cannot write a GIFTI file: no image or no file name");
    return 1;
  }
  if (!replace_ok && THD_name_exists(fname)) {
    ERROR_message("GIFTI file %s already exists (use -overwrite to replace it)", fname);
    return 1;
  }
  const std::string name = fname;
  // For example, lh.gii.dset gives .gii.dset, lh.gii gives .gii, and a name with another ending
  // gives an empty extension.
  const char *ext = ends_with(name, ".gii.dset") ? ".gii.dset" : (ends_with(name, ".gii") ? ".gii" : "");
  std::string tmp;
  const int fd = THD_create_temporary_output(name, ext, tmp);
  if (fd < 0) {
    ERROR_message("failed to write GIFTI file %s (can't create a temporary file beside it: %s)", fname,
                  std::strerror(errno));
    return 1;
  }
  ::close(fd);  // gifticlib writes by name, into the file made above
  // The read-back runs only when gifticlib reports success; either failure discards the temporary
  // file before the final name is touched.
  if (gifti_write_image(gim, tmp.c_str(), write_data) != 0 || !reads_back(tmp.c_str(), gim, write_data)) {
    ERROR_message("failed to write GIFTI file %s (the file written is incomplete: disk full?)", fname);
    THD_discard_temporary_output(tmp);
    return 1;
  }
  if (!THD_commit_temporary_output(tmp, name)) {
    ERROR_message("failed to write GIFTI file %s (can't rename %s: %s)", fname, tmp.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

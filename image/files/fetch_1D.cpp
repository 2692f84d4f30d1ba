#include "image/files/fetch_1D.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "image/files/mri_read_1D.h"
#include "net/url_reader.h"
#include "runtime/trace.h"

MRI_IMAGE *THD_fetch_1D(const char *url) {
  ENTRY("THD_fetch_1D");
  if (url == nullptr || url[0] == '\0') RETURN(nullptr);
  std::fprintf(stderr, "\n+++ Trying to fetch %s", url);
  char *tname = nullptr;
  int n = url_read_to_tmpfile(url, &tname);
  if (n <= 0 || tname == nullptr) {
    std::fprintf(stderr, " **FAILED\n");
    std::free(tname);
    RETURN(nullptr);
  }
  std::fprintf(stderr, ": %d bytes read", n);
  MRI_IMAGE *im = mri_read_1D(tname);
  unlink(tname);
  std::free(tname);
  if (im == nullptr) {
    std::fprintf(stderr, " **Can't read as a .1D file!\n");
    RETURN(nullptr);
  }
  // Values of magnitude 33333 or more are kept as they are, not replaced by
  // 1.0e10: a fetched table holds the same numbers as the file.
  mri_add_name(url, im);
  std::fprintf(stderr, ": %dx%d file\n", im->nx, im->ny);
  RETURN(im);
}

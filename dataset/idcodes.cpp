// Identifier codes of datasets.
#include "dataset/idcodes.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/ni_uniq.h"

THD_IDCODE KDX_new_idcode(void) {
  THD_IDCODE nid{};
  char buf[64] = {0};
  UNIQ_idcode_fill(buf);
  THD_strlcpy(nid.str, buf, sizeof(nid.str));
  time_t tnow = time(nullptr);
  char tbuf[64] = {0};
  if (ctime_r(&tnow, tbuf) != nullptr) {
    THD_strlcpy(nid.date, tbuf, sizeof(nid.date));
    size_t n = strlen(nid.date);
    if (n > 0 && nid.date[n - 1] == '\n') nid.date[n - 1] = '\0';
  }
  return nid;
}

void KDX_hash_idcode(const char *path, THD_3DIM_DATASET *dset) {
  if (path == nullptr || path[0] == '\0' || !ISVALID_DSET(dset)) return;
  char *rp = realpath(path, nullptr);
  char *hc = UNIQ_hashcode(rp != nullptr ? rp : path);
  free(rp);
  if (hc == nullptr) return;
  size_t hl = strlen(hc);
  const char *tail = (hl > 3) ? hc + 3 : "";
  // Keep the prefix (the first three characters of the old code). A shorter old code is padded
  // with '_': its terminator would otherwise end the code before the hash and hide it.
  char *s = dset->idcode.str;
  size_t ol = strnlen(s, 3);
  for (size_t i = ol; i < 3; i++) s[i] = '_';
  size_t n = strnlen(tail, 28);
  memcpy(s + 3, tail, n);
  s[3 + n] = '\0';
  s[MAX_IDCODE - 1] = '\0';
  free(hc);
}

/*
 * Encodes bytes as base64 text and decodes such text again, through one alphabet and a reverse
 * table built from it at start-up. Line length and line ends are process-wide settings that affect
 * every later encode; decoding ignores them, as it skips whatever is not a letter.
 */
#include "runtime/ni_base64.h"

#include <cstdlib>
#include <cstring>

namespace {
// Kept a multiple of 4, so lines break between groups of four letters.
int linelen = 72;
int eol_mode = 1;  // 1 newline, 2 carriage return + newline
bool breaks_on = true;
const char etable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DTable {
  unsigned char t[256];
  DTable() {
    // 255 can mark non-letters because letter values end at 63.
    memset(t, 255, sizeof t);
    for (int i = 0; i < 64; i++) t[(unsigned char)etable[i]] = (unsigned char)i;
    t[(unsigned char)'='] = 0;
  }
};
const DTable dtab;
}  // namespace

const unsigned char *NI_base64_dtable(void) { return dtab.t; }

void NI_base64_set_linelen(int ll) {
  // Rounds down to a multiple of 4, so 70 gives 68; lengths outside 16 to 76 give 72.
  if (ll >= 16 && ll <= 76)
    linelen = 4 * (ll / 4);
  else
    linelen = 72;
}

void NI_base64_set_eol(int mode) {
  if (mode == 1 || mode == 2) {
    eol_mode = mode;
    breaks_on = true;
  } else if (mode == 0) {
    // eol_mode is kept, so a later negative mode brings back the earlier line end.
    breaks_on = false;
  } else if (mode < 0) {
    breaks_on = true;
  }
}

void NI_base64_encode(int nbytes, const unsigned char *bytes, int *nb64, char **b64) {
  if (nb64 == nullptr || b64 == nullptr) return;
  if (nbytes <= 0 || bytes == nullptr) {
    *nb64 = 0;
    *b64 = nullptr;
    return;
  }
  int nel = (eol_mode == 2) ? 2 : 1;
  // Scales the bytes by full lines with their ends. At 72 letters and a newline, 54 bytes give 54
  // * 296 / 216 = 74, plus 256 spare for a partial line and the null.
  size_t cap = (size_t)nbytes * (4 * (linelen + nel + 1)) / (3 * linelen) + 256;
  char *out = (char *)malloc(cap);
  if (out == nullptr) {
    *nb64 = 0;
    *b64 = nullptr;
    return;
  }
  size_t k = 0;
  int ncol = 0;
  auto eol = [&]() {
    if (eol_mode == 2) out[k++] = '\r';
    out[k++] = '\n';
    ncol = 0;
  };
  int i = 0;
  for (; i + 2 < nbytes; i += 3) {
    unsigned a = bytes[i], b = bytes[i + 1], c = bytes[i + 2];
    out[k++] = etable[a >> 2];
    out[k++] = etable[((a & 3) << 4) | (b >> 4)];
    out[k++] = etable[((b & 15) << 2) | (c >> 6)];
    out[k++] = etable[c & 63];
    ncol += 4;
    if (breaks_on && ncol >= linelen) eol();
  }
  int rem = nbytes - i;
  // One byte left gives two letters and "==", so "M" becomes "TQ=="; two bytes give three letters
  // and "=".
  if (rem > 0) {
    unsigned a = bytes[i], b = (rem == 2) ? bytes[i + 1] : 0;
    out[k++] = etable[a >> 2];
    out[k++] = etable[((a & 3) << 4) | (b >> 4)];
    out[k++] = (rem == 2) ? etable[(b & 15) << 2] : '=';
    out[k++] = '=';
    ncol += 4;
  }
  // A last line that was exactly full has already been ended, so no empty line follows.
  if (breaks_on && ncol > 0) eol();
  out[k] = '\0';
  char *trim = (char *)realloc(out, k + 1);
  *b64 = trim ? trim : out;
  *nb64 = (int)k;
}

void NI_base64_decode(int nb64, const char *b64, int *nbytes, unsigned char **bytes) {
  if (nbytes == nullptr || bytes == nullptr) return;
  *nbytes = 0;
  *bytes = nullptr;
  if (nb64 < 4 || b64 == nullptr) return;
  unsigned char *out = (unsigned char *)malloc((size_t)nb64 * 3 / 4 + 4);
  if (out == nullptr) return;
  size_t k = 0;
  unsigned q[4];
  int nq = 0;
  bool ended = false;
  for (int i = 0; i < nb64 && !ended; i++) {
    unsigned char c = (unsigned char)b64[i];
    if (c == '=') {
      ended = true;
      break;
    }
    if (dtab.t[c] == 255) continue;
    q[nq++] = dtab.t[c];
    if (nq == 4) {
      out[k++] = (unsigned char)((q[0] << 2) | (q[1] >> 4));
      out[k++] = (unsigned char)((q[1] << 4) | (q[2] >> 2));
      out[k++] = (unsigned char)((q[2] << 6) | q[3]);
      nq = 0;
    }
  }
  // An incomplete group still yields bytes: two letters give one, three give two, and a single
  // letter is dropped. "TQ" has values 19 and 16, giving 76 + 1 = 77, "M".
  if (nq >= 2) out[k++] = (unsigned char)((q[0] << 2) | (q[1] >> 4));
  if (nq == 3) out[k++] = (unsigned char)((q[1] << 4) | (q[2] >> 2));
  if (k == 0) {
    free(out);
    return;
  }
  *bytes = out;
  *nbytes = (int)k;
}

#include "runtime/ni_memory.h"

#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "runtime/messages.h"

namespace {
void *(*user_malloc)(size_t) = nullptr;
void *(*user_realloc)(void *, size_t) = nullptr;
void (*user_free)(void *) = nullptr;
bool alloc_used = false;
bool alloc_replaced = false;
FILE *debug_fp = nullptr;
}  // namespace

void *old_NI_malloc(size_t n) {
  alloc_used = true;
  size_t nn = (n == 0) ? 1 : n;
  void *p;
  if (user_malloc) {
    p = user_malloc(nn);
    if (p) memset(p, 0, nn);
  } else {
    p = calloc(1, nn);
  }
  if (p == nullptr) {
    NI_sleep(333);
    // a fatal stop: "** FATAL ERROR: " rather than "** ERROR: " before the text
    ORNU_fatal_stop(nullptr, "old_NI_malloc() fails. Aauugghh!");
  }
  return p;
}

void *old_NI_realloc(void *fred, size_t n) {
  alloc_used = true;
  if (n == 0) {
    NI_free(fred);
    return nullptr;
  }
  void *p = user_realloc ? user_realloc(fred, n) : realloc(fred, n);
  if (p == nullptr) {
    NI_sleep(333);
    // a fatal stop: "** FATAL ERROR: " rather than "** ERROR: " before the text
    ORNU_fatal_stop(nullptr, "old_NI_realloc() fails. Ooooogg!");
  }
  return p;
}

void NI_free(void *p) {
  alloc_used = true;
  if (p == nullptr) return;
  if (user_free)
    user_free(p);
  else
    free(p);
}

int NI_malloc_replace(void *(*um)(size_t), void *(*ur)(void *, size_t), void (*uf)(void *)) {
  if (alloc_used || alloc_replaced || um == nullptr || ur == nullptr || uf == nullptr) return 0;
  user_malloc = um;
  user_realloc = ur;
  user_free = uf;
  alloc_replaced = true;
  return 1;
}

const char *NI_alloc_status_text(void) { return "disabled"; }
void NI_alloc_report(void) {}
void NI_alloc_check(void) {}
int NI_alloc_tracking(void) { return 0; }

int NI_clock_time(void) {
  static bool first = true;
  static struct timeval tv0;
  struct timeval tv;
  if (first) {
    gettimeofday(&tv0, nullptr);
    first = false;
    return 0;
  }
  gettimeofday(&tv, nullptr);
  long sec = (long)tv.tv_sec - (long)tv0.tv_sec;
  long usec = (long)tv.tv_usec - (long)tv0.tv_usec;
  if (usec < 0) {
    usec += 1000000;
    sec -= 1;
  }
  return (int)(sec * 1000.0 + usec * 0.001 + 0.5);
}

void NI_sleep(int msec) {
  if (msec < 1) return;
  struct timeval tv;
  tv.tv_sec = msec / 1000;
  tv.tv_usec = (msec % 1000) * 1000;
  select(1, nullptr, nullptr, nullptr, &tv);
}

int64_t NI_filesize(const char *path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0) return -1;
  return (int64_t)st.st_size;
}

int NI_is_fifo(const char *path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0) return 0;
  return S_ISFIFO(st.st_mode) ? 1 : 0;
}

char *NI_read_file_text(const char *path) {
  if (path == nullptr || *path == '\0') return nullptr;
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) return nullptr;
  const size_t piece = 8192, limit = 8388608;
  size_t len = 0, cap = piece + 1;
  char *buf = (char *)malloc(cap);
  if (buf == nullptr) {
    fclose(fp);
    return nullptr;
  }
  while (len < limit) {
    if (len + piece + 1 > cap) {
      cap = 2 * cap + piece;
      char *nb = (char *)realloc(buf, cap);
      if (nb == nullptr) break;
      buf = nb;
    }
    size_t nr = fread(buf + len, 1, piece, fp);
    len += nr;
    if (nr < piece) break;
  }
  fclose(fp);
  buf[len] = '\0';
  return buf;
}

int NI_byteorder(void) {
  const uint32_t one = 1;
  unsigned char b;
  memcpy(&b, &one, 1);
  return b ? NI_LSB_FIRST : NI_MSB_FIRST;
}

namespace {
void swap_n(int64_t n, void *ar, int w) {
  if (n <= 0 || ar == nullptr) return;
  unsigned char *c = (unsigned char *)ar;
  for (int64_t i = 0; i < n; i++, c += w)
    for (int a = 0, b = w - 1; a < b; a++, b--) {
      unsigned char t = c[a];
      c[a] = c[b];
      c[b] = t;
    }
}
}  // namespace

void NI_swap2(int64_t n, void *ar) { swap_n(n, ar, 2); }
void NI_swap4(int64_t n, void *ar) { swap_n(n, ar, 4); }
void NI_swap8(int64_t n, void *ar) { swap_n(n, ar, 8); }

void NI_set_debug_file(FILE *fp) { debug_fp = fp; }
FILE *NI_get_debug_file(void) { return debug_fp; }

void NI_debug_print(const char *fmt, ...) {
  if (debug_fp == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(debug_fp, fmt, ap);
  va_end(ap);
  fprintf(debug_fp, "     NI_malloc status: %s\n", NI_alloc_status_text());
  fflush(debug_fp);
}

#include "runtime/ni_uniq.h"

#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/ni_digest.h"

namespace {
const char kDefaultHashText[] = "Vode z Evada Zuzar";

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_alnum(char c) { return ascii_letter(c) || (c >= '0' && c <= '9'); }

void digest16(const char *str, unsigned char d[16]) {
  MD5_CTX ctx;
  MD5_init(&ctx);
  MD5_update(&ctx, (const unsigned char *)str, (unsigned int)strlen(str));
  MD5_final(d, &ctx);
}
}  // namespace

char *UNIQ_seed_text(void) {
  static bool have_uname = false;
  static struct utsname ubuf;
  static unsigned int ncall = 0;
  static unsigned char pool[32];
  static int pool_pos = 0;
  if (!have_uname) {
    if (uname(&ubuf) != 0) {
      strcpy(ubuf.nodename, "T");
      strcpy(ubuf.sysname, "O");
      strcpy(ubuf.release, "V");
      strcpy(ubuf.version, "A");
      strcpy(ubuf.machine, "N");
    }
    have_uname = true;
  }
  std::string s;
  s += ubuf.nodename;
  s += ubuf.sysname;
  s += ubuf.release;
  s += ubuf.version;
  s += ubuf.machine;
  struct timeval tv;
  char num[160];
  int sec, usec;
  if (gettimeofday(&tv, nullptr) == 0) {
    sec = (int)tv.tv_sec;
    usec = (int)tv.tv_usec;
  } else {
    sec = (int)time(nullptr);
    usec = (int)(intptr_t)&tv;
  }
  snprintf(num, sizeof num, "%d%d%d%d%d%d", sec, usec, (int)getpid(), (int)getppid(), (int)getuid(), (int)ncall);
  ncall++;
  s += num;
  s += '?';
  if (pool_pos == 0) {
    FILE *fp = fopen("/dev/urandom", "rb");
    if (fp == nullptr) {
      pool_pos = -1;
    } else {
      if (fread(pool, 1, sizeof pool, fp) != sizeof pool) { /* keep what was read */
      }
      fclose(fp);
    }
  }
  if (pool_pos >= 0) {
    char hx[4];
    snprintf(hx, sizeof hx, "%02x", pool[pool_pos]);
    s += hx;
    pool_pos = (pool_pos + 1) % 32;
  }
  char *out = (char *)malloc(s.size() + 1);
  if (out) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

void UNIQ_prefix_from_env(char *buf) {
  if (buf == nullptr) return;
  const char *e = getenv("IDCODE_PREFIX");
  if (e != nullptr && ascii_letter(e[0])) {
    int n = 1;
    buf[0] = e[0];
    while (n < 3 && ascii_alnum(e[n])) {
      buf[n] = e[n];
      n++;
    }
    buf[n] = '\0';
  } else {
    strcpy(buf, "XYZ");
  }
}

const char *UNIQ_idcode_prefix(void) {
  static char prefix[4] = "";
  static bool done = false;
  if (!done) {
    UNIQ_prefix_from_env(prefix);
    done = true;
  }
  return prefix;
}

char *UNIQ_hashcode(const char *str) {
  char *idc = (char *)calloc(1, 32);
  if (idc == nullptr) return nullptr;
  UNIQ_prefix_from_env(idc);
  strcat(idc, "_");
  if (str == nullptr || *str == '\0') str = kDefaultHashText;
  char *eee = MD5_string_to_b64(str);
  if (eee != nullptr) {
    for (char *p = eee; *p; p++) {
      if (*p == '/') *p = '-';
      else if (*p == '+') *p = '_';
    }
    size_t room = 31 - strlen(idc);
    strncat(idc, eee, room);
    free(eee);
  }
  return idc;
}

char *UNIQ_idcode(void) {
  char *seed = UNIQ_seed_text();
  char *idc = UNIQ_hashcode(seed);
  free(seed);
  return idc;
}

void UNIQ_idcode_fill(char *buf) {
  if (buf == nullptr) return;
  char *idc = UNIQ_idcode();
  if (idc == nullptr) {
    buf[0] = '\0';
    return;
  }
  strncpy(buf, idc, 31);
  buf[31] = '\0';
  free(idc);
}

char *UNIQ_idcode_short(void) {
  static const char alpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  char *idc = UNIQ_idcode();
  char *out = (char *)calloc(1, 12);
  if (out == nullptr || idc == nullptr) {
    free(idc);
    return out;
  }
  size_t len = strlen(idc);
  auto c = [&](size_t i) -> int { return i < len ? (unsigned char)idc[i] : 0; };
  for (int k = 0; k < 11; k++) out[k] = alpha[(c(4 + 2 * k) + c(5 + 2 * k)) % 62];
  free(idc);
  return out;
}

char *UUID_from_text(const char *str) {
  if (str == nullptr || *str == '\0') str = kDefaultHashText;
  unsigned char d[16];
  digest16(str, d);
  char *out = (char *)calloc(1, 48);
  if (out == nullptr) return nullptr;
  char *p = out;
  for (int i = 0; i < 16; i++) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
    p += snprintf(p, 3, "%02x", d[i]);
  }
  return out;
}

char *UUID_new(void) {
  char *seed = UNIQ_seed_text();
  char *u = UUID_from_text(seed);
  free(seed);
  return u;
}

char *NI_unique_name(char *templ) {
  if (templ == nullptr || *templ == '\0') return nullptr;
  size_t ll = strlen(templ);
  if (ll <= 5 || ll < 6 || strcmp(templ + ll - 6, "XXXXXX") != 0) {
    templ[0] = '\0';
    return nullptr;
  }
  for (;;) {
    char *u = UUID_new();
    if (u == nullptr) {
      templ[0] = '\0';
      return nullptr;
    }
    memcpy(templ + ll - 6, u, 6);
    free(u);
    if (access(templ, F_OK) != 0) return templ;
  }
}

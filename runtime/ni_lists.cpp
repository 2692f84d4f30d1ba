#include "runtime/ni_lists.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ni_memory.h"

namespace {
// A copy of a non-null text from the library allocator.
char *copy_text(const char *str) {
  size_t n = strlen(str);
  char *d = NI_malloc(char, n + 1);
  memcpy(d, str, n + 1);
  return d;
}
}  // namespace

void NI_delete_str_array(NI_str_array *sar) {
  if (sar == nullptr) return;
  for (int i = 0; i < sar->num; i++) NI_free(sar->str[i]);
  NI_free(sar->str);
  NI_free(sar);
}
void NI_delete_int_array(NI_int_array *iar) {
  if (iar == nullptr) return;
  NI_free(iar->ar);
  NI_free(iar);
}
void NI_delete_float_array(NI_float_array *far) {
  if (far == nullptr) return;
  NI_free(far->ar);
  NI_free(far);
}

namespace {
NI_str_array *decode_list(const char *ss, const char *sep, bool seps_only) {
  if (ss == nullptr || *ss == '\0') return nullptr;
  if (sep == nullptr || *sep == '\0') sep = ",";
  auto is_sep = [&](char c) { return c != '\0' && strchr(sep, c) != nullptr; };
  auto ends = [&](char c) { return is_sep(c) || (!seps_only && isspace((unsigned char)c)); };
  std::vector<std::string> toks;
  size_t lss = strlen(ss), id = 0;
  while (id < lss) {
    while (id < lss && isspace((unsigned char)ss[id])) id++;
    if (id == lss) break;
    if (is_sep(ss[id])) {  // separator where a token would start
      id++;
      continue;
    }
    size_t jd = id;
    while (jd < lss && !ends(ss[jd])) jd++;
    toks.emplace_back(ss + id, jd - id);
    id = jd + 1;  // the terminating character is consumed
  }
  NI_str_array *sar = NI_new(NI_str_array);
  sar->num = (int)toks.size();
  sar->str = toks.empty() ? nullptr : NI_malloc(char *, sizeof(char *) * toks.size());
  for (size_t i = 0; i < toks.size(); i++) sar->str[i] = copy_text(toks[i].c_str());
  return sar;
}
}  // namespace

NI_str_array *NI_decode_string_list(const char *ss, const char *sep) { return decode_list(ss, sep, false); }
NI_str_array *NI_decode_string_list_sepsonly(const char *ss, const char *sep) { return decode_list(ss, sep, true); }

int NI_str_array_find(const char *targ, const NI_str_array *sar) {
  if (targ == nullptr || *targ == '\0' || sar == nullptr || sar->num < 1 || sar->str == nullptr) return -1;
  for (int i = 0; i < sar->num; i++)
    if (sar->str[i] != nullptr && strcmp(sar->str[i], targ) == 0) return i;
  return -1;
}

NI_float_array *NI_decode_float_list(const char *ss, const char *sep) {
  NI_str_array *sar = NI_decode_string_list(ss, sep);
  if (sar == nullptr) return nullptr;
  bool slash_ok = (sep == nullptr || strchr(sep, '/') == nullptr);
  std::vector<float> v;
  for (int i = 0; i < sar->num; i++) {
    const char *t = sar->str[i];
    if (strchr(t, '@') != nullptr) {
      int cnt = 0;
      float val = 0.0f;
      sscanf(t, "%d@%f", &cnt, &val);
      // A run count is bounded so a hostile attribute cannot demand gigabytes.
      if (cnt > 0 && cnt <= 100000000) v.insert(v.end(), (size_t)cnt, val);
    } else if (slash_ok && strchr(t, '/') != nullptr) {
      float a = 0.0f, b = 0.0f;
      int n = 0;
      sscanf(t, "%f/%f/%d", &a, &b, &n);
      if (n <= 1) {
        v.push_back(a);
      } else if (n <= 100000000) {
        const float span = b - a, steps = (float)(n - 1), d = span / steps;
        for (int k = 0; k < n; k++) {
          const float t = (float)k * span;
          // k * (b - a) overflows to inf for wide finite spans (0/3e38/3): that value takes the step form
          v.push_back(std::isinf(t) && std::isfinite(span) ? a + (float)k * d : a + t / steps);
        }
      }
    } else {
      v.push_back((float)strtod(t, nullptr));
    }
  }
  NI_delete_str_array(sar);
  NI_float_array *far = NI_new(NI_float_array);
  far->num = (int)v.size();
  far->ar = NI_malloc(float, sizeof(float) * (v.size() + 1));
  if (!v.empty()) memcpy(far->ar, v.data(), sizeof(float) * v.size());
  return far;
}

static std::string float_item(float f) {
  char b[64];
  if (f >= -2147483648.0f && f < 2147483648.0f && f == (float)(int)f) {
    snprintf(b, sizeof b, "%d", (int)f);
    return b;
  }
  snprintf(b, sizeof b, "%12.6g", f);
  std::string s = b;
  size_t a = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, e - a + 1);
}

char *NI_encode_float_list(const NI_float_array *far, const char *sep) {
  if (far == nullptr || far->num < 1) return nullptr;
  char cc = (sep == nullptr || *sep == '\0') ? ',' : *sep;
  std::string out;
  int n = far->num;
  const float *a = far->ar;
  for (int i = 0; i < n;) {
    int k = 1;
    while (i + k < n && a[i + k] == a[i]) k++;
    if (!out.empty()) out += cc;
    std::string item = float_item(a[i]);
    if (k >= 2) {
      out += std::to_string(k) + "@" + item;
    } else {
      out += item;
    }
    i += k;
  }
  return copy_text(out.c_str());
}

NI_int_array *NI_decode_int_list(const char *ss, const char *sep) {
  NI_str_array *sar = NI_decode_string_list(ss, sep);
  if (sar == nullptr) return nullptr;
  std::vector<int> v;
  for (int i = 0; i < sar->num; i++) {
    const char *t = sar->str[i];
    const char *dd = strstr(t, "..");
    if (dd != nullptr) {
      long a = strtol(t, nullptr, 10), b = strtol(dd + 2, nullptr, 10);
      long len = (b >= a) ? b - a + 1 : a - b + 1;
      if (len > 100000000) continue;  // refuse absurd ranges rather than exhaust memory
      if (b >= a)
        for (long k = a; k <= b; k++) v.push_back((int)k);
      else
        for (long k = a; k >= b; k--) v.push_back((int)k);
    } else if (strchr(t, '@') != nullptr) {
      int cnt = 0, val = 0;
      sscanf(t, "%d@%d", &cnt, &val);
      if (cnt > 0 && cnt <= 100000000) v.insert(v.end(), (size_t)cnt, val);
    } else {
      v.push_back((int)strtol(t, nullptr, 10));
    }
  }
  NI_delete_str_array(sar);
  NI_int_array *iar = NI_new(NI_int_array);
  iar->num = (int)v.size();
  iar->ar = NI_malloc(int, sizeof(int) * (v.size() + 1));
  if (!v.empty()) memcpy(iar->ar, v.data(), sizeof(int) * v.size());
  return iar;
}

char *NI_encode_int_list(const NI_int_array *iar, const char *sep) {
  if (iar == nullptr || iar->num < 1) return nullptr;
  char cc = (sep == nullptr || *sep == '\0') ? ',' : *sep;
  std::string out;
  int n = iar->num;
  const int *a = iar->ar;
  char b[64];
  for (int i = 0; i < n;) {
    if (!out.empty()) out += cc;
    int k = 1;
    while (i + k < n && a[i + k] == a[i]) k++;
    if (k >= 2) {
      snprintf(b, sizeof b, "%d@%d", k, a[i]);
      out += b;
      i += k;
      continue;
    }
    k = 1;
    while (i + k < n && (long)a[i + k] == (long)a[i + k - 1] + 1) k++;
    if (k >= 3) {
      snprintf(b, sizeof b, "%d..%d", a[i], a[i + k - 1]);
    } else if (k == 2) {
      snprintf(b, sizeof b, "%d%c%d", a[i], cc, a[i + 1]);
    } else {
      snprintf(b, sizeof b, "%d", a[i]);
    }
    out += b;
    i += k;
  }
  return copy_text(out.c_str());
}

NI_int_array *NI_scan_int_list(const char *ss) {
  if (ss == nullptr || *ss == '\0') return nullptr;
  std::vector<int> v;
  const char *p = ss;
  while (*p) {
    if (isdigit((unsigned char)*p)) {
      char *end;
      unsigned long val = strtoul(p, &end, 10);
      v.push_back((int)val);
      p = end;
    } else {
      p++;
    }
  }
  if (v.empty()) return nullptr;
  NI_int_array *iar = NI_new(NI_int_array);
  iar->num = (int)v.size();
  iar->ar = NI_malloc(int, sizeof(int) * v.size());
  memcpy(iar->ar, v.data(), sizeof(int) * v.size());
  return iar;
}

// Notes and history of a dataset.
#include "dataset/notes.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "dataset/disk.h"
#include "runtime/environ.h"


namespace {

constexpr int MAX_NOTES = 999;
int single_backslash = 0;

char *dup_str(const std::string &s) {
  char *out = static_cast<char *>(malloc(s.size() + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

bool dset_ok(THD_3DIM_DATASET *dset) { return ISVALID_DSET(dset) && ISVALID_DATABLOCK(dset->dblk); }

std::string note_name(int n) {
  char buf[32];
  snprintf(buf, sizeof(buf), "NOTE_NUMBER_%03d", n);
  return buf;
}
std::string date_name(int n) {
  char buf[32];
  snprintf(buf, sizeof(buf), "NOTE_DATE_%03d", n);
  return buf;
}

// The text of a string attribute, bounded by its count.
std::string atr_text(const THD_ATR *a) {
  size_t n = 0, lim = (size_t)(a->nin > 0 ? a->nin : 0);
  while (n < lim && a->ch[n] != '\0') n++;
  return std::string(a->ch, n);
}

void set_string(THD_DATABLOCK *blk, const std::string &name, const std::string &text) {
  THD_set_char_atr(blk, name.c_str(), (int)text.size() + 1, text.c_str());
}

void set_escaped(THD_DATABLOCK *blk, const std::string &name, const char *text) {
  char *esc = THD_escape_string(text);
  set_string(blk, name, esc != nullptr ? esc : "");
  free(esc);
}

int count_value(THD_DATABLOCK *blk) {
  THD_ATR *a = THD_find_int_atr(blk, "NOTES_COUNT");
  return (a != nullptr && a->nin >= 1) ? a->in[0] : 0;
}

char *unescaped_atr(THD_DATABLOCK *blk, const std::string &name) {
  THD_ATR *a = THD_find_char_atr(blk, name.c_str());
  if (a == nullptr) return nullptr;
  std::string t = atr_text(a);
  if (t.empty()) return dup_str("");
  return THD_unescape_string(t.c_str());
}

}  // namespace

// ---------------------------------------------------------------- escapes
void THD_escape_single_backslash(int flag) { single_backslash = flag; }

char *THD_escape_string(const char *str) {
  if (str == nullptr || str[0] == '\0') return nullptr;
  std::string out;
  for (const char *p = str; *p != '\0'; p++) {
    switch (*p) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += single_backslash ? "\\" : "\\\\"; break;
      default: out += *p; break;
    }
  }
  while (out.size() > 1 && isspace((unsigned char)out.back())) out.pop_back();
  return dup_str(out);
}

char *THD_unescape_string(const char *str) {
  if (str == nullptr || str[0] == '\0') return nullptr;
  std::string out;
  for (const char *p = str; *p != '\0'; p++) {
    if (*p == '\\' && p[1] != '\0') {
      char c = p[1];
      char r = 0;
      switch (c) {
        case 'a': r = '\a'; break;
        case 'b': r = '\b'; break;
        case 't': r = '\t'; break;
        case 'n': r = '\n'; break;
        case 'v': r = '\v'; break;
        case 'r': r = '\r'; break;
        case '"': r = '"'; break;
        case '\\': r = '\\'; break;
        default: break;
      }
      if (r != 0) {
        out += r;
      } else {
        out += '\\';
        out += c;
      }
      p++;
    } else {
      out += *p;
    }
  }
  return dup_str(out);
}

// ---------------------------------------------------------------- helpers
char *THD_datetime_string(void) {
  time_t t = time(nullptr);
  char buf[64] = {0};
  if (ctime_r(&t, buf) == nullptr) return dup_str("");
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return dup_str(s);
}

char *THD_hostname_string(void) {
  char buf[1025] = {0};
  if (gethostname(buf, 1024) != 0) buf[0] = '\0';
  buf[1024] = '\0';
  return dup_str(buf);
}

char *THD_username_string(void) {
  struct passwd pw, *res = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &res) != 0 || res == nullptr || res->pw_name == nullptr)
    return dup_str("nobody");
  return dup_str(std::string(res->pw_name).substr(0, 1024));
}

char *THD_cmdline_string(const char *pname, int argc, char **argv) {
  if (argv == nullptr || argc < 1) return nullptr;
  std::string s = (pname != nullptr) ? pname : (argv[0] != nullptr ? argv[0] : "");
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (a == nullptr || a[0] == '\0') continue;
    s += ' ';
    if (THD_filename_is_safe(a)) {
      s += a;
    } else {
      s += '\'';
      for (const char *p = a; *p != '\0'; p++) {
        unsigned char c = (unsigned char)*p;
        s += (isspace(c) || iscntrl(c) || c > 127) ? ' ' : (char)c;
      }
      s += '\'';
    }
  }
  return dup_str(s);
}

char *THD_wrap_text(const char *str, int lmin, int lmax) {
  if (str == nullptr || str[0] == '\0' || lmin < 4 || lmax < lmin) return nullptr;
  std::string s(str);
  while ((int)s.size() > lmin && isspace((unsigned char)s.back())) s.pop_back();
  if ((int)s.size() < lmax) return dup_str(s);
  size_t start = 0;
  while (s.size() - start >= (size_t)lmax) {
    size_t nl = s.find('\n', start);
    if (nl != std::string::npos && nl < start + (size_t)lmax) {
      start = nl + 1;
      continue;
    }
    size_t cut = std::string::npos;
    for (size_t k = start + (size_t)lmax - 1; k >= start + (size_t)lmin; k--) {
      if (isspace((unsigned char)s[k])) {
        cut = k;
        break;
      }
      if (k == 0) break;
    }
    if (cut == std::string::npos) {
      for (size_t k = start + (size_t)lmax - 1; k < s.size(); k++)
        if (isspace((unsigned char)s[k])) {
          cut = k;
          break;
        }
    }
    if (cut == std::string::npos) break;
    s[cut] = '\n';
    start = cut + 1;
  }
  return dup_str(s);
}

// ---------------------------------------------------------------- notes
void THD_append_note(THD_3DIM_DATASET *dset, const char *cn) {
  if (!dset_ok(dset) || cn == nullptr || cn[0] == '\0') return;
  THD_DATABLOCK *blk = dset->dblk;
  THD_ATR *a = THD_find_int_atr(blk, "NOTES_COUNT");
  int n;
  if (a != nullptr && a->nin >= 1) {
    if (a->in[0] >= MAX_NOTES) {
      fprintf(stderr, "*** attempt to add too many notes to dataset!\n");
      return;
    }
    n = ++a->in[0];
  } else {
    n = 1;
    THD_set_int_atr(blk, "NOTES_COUNT", 1, &n);
  }
  set_escaped(blk, note_name(n), cn);
  char *dt = THD_datetime_string();
  set_string(blk, date_name(n), dt != nullptr ? dt : "");
  free(dt);
}

void THD_write_note(THD_3DIM_DATASET *dset, int inote, const char *cn) {
  if (!dset_ok(dset) || inote < 1 || inote > MAX_NOTES || cn == nullptr || cn[0] == '\0') return;
  THD_DATABLOCK *blk = dset->dblk;
  if (count_value(blk) < inote) {
    THD_append_note(dset, cn);
    return;
  }
  set_escaped(blk, note_name(inote), cn);
  char *dt = THD_datetime_string();
  set_string(blk, date_name(inote), dt != nullptr ? dt : "");
  free(dt);
}

void THD_delete_note(THD_3DIM_DATASET *dset, int inote) {
  if (!dset_ok(dset) || inote < 1 || inote > MAX_NOTES) return;
  THD_DATABLOCK *blk = dset->dblk;
  THD_ATR *ca = THD_find_int_atr(blk, "NOTES_COUNT");
  if (ca == nullptr || ca->nin < 1 || ca->in[0] < inote) return;
  if (THD_find_char_atr(blk, note_name(inote).c_str()) == nullptr) return;
  const int c = ca->in[0];
  THD_erase_one_atr(blk, note_name(inote).c_str());
  THD_erase_one_atr(blk, date_name(inote).c_str());
  ca->in[0] = c - 1;
  for (int k = inote + 1; k <= c; k++) {
    for (int which = 0; which < 2; which++) {
      std::string from = which == 0 ? note_name(k) : date_name(k);
      std::string to = which == 0 ? note_name(k - 1) : date_name(k - 1);
      THD_ATR *a = THD_find_char_atr(blk, from.c_str());
      if (a == nullptr) continue;
      std::string t(a->ch, (size_t)(a->nin > 0 ? a->nin : 0));
      THD_set_char_atr(blk, to.c_str(), a->nin, t.data());
      THD_erase_one_atr(blk, from.c_str());
    }
  }
  if (c == 1) THD_erase_one_atr(blk, "NOTES_COUNT");
}

int THD_note_count(THD_3DIM_DATASET *dset) {
  if (!dset_ok(dset)) return -1;
  return count_value(dset->dblk);
}

char *THD_get_note_text(THD_3DIM_DATASET *dset, int inote) {
  if (!dset_ok(dset) || inote < 1 || inote > MAX_NOTES || count_value(dset->dblk) < inote) return nullptr;
  return unescaped_atr(dset->dblk, note_name(inote));
}

char *THD_get_note_date(THD_3DIM_DATASET *dset, int inote) {
  if (!dset_ok(dset) || inote < 1 || inote > MAX_NOTES || count_value(dset->dblk) < inote) return nullptr;
  return unescaped_atr(dset->dblk, date_name(inote));
}

// ---------------------------------------------------------------- history
char *THD_get_history(THD_3DIM_DATASET *dset) {
  if (!dset_ok(dset)) return nullptr;
  return unescaped_atr(dset->dblk, "HISTORY_NOTE");
}

void THD_set_history(THD_3DIM_DATASET *dset, const char *cn) {
  if (!dset_ok(dset) || cn == nullptr || cn[0] == '\0') return;
  set_escaped(dset->dblk, "HISTORY_NOTE", cn);
}

void THD_append_history(THD_3DIM_DATASET *dset, const char *cn) {
  if (!dset_ok(dset) || cn == nullptr || cn[0] == '\0') return;
  THD_DATABLOCK *blk = dset->dblk;
  if (ORNU_noenv("ORNU_INCLUDE_HISTORY")) {
    THD_erase_one_atr(blk, "HISTORY_NOTE");
    return;
  }
  char *dt = THD_datetime_string();
  std::string date = dt != nullptr ? dt : "";
  free(dt);
  std::string user, host;
  const char *env = getenv("ORNU_HISTORY_NAME");
  if (env == nullptr) env = getenv("ORNU_HISTORY_USERNAME");
  if (env != nullptr) {
    user = env;
  } else {
    char *h = THD_hostname_string();
    char *u = THD_username_string();
    host = h != nullptr ? h : "";
    user = u != nullptr ? u : "";
    free(h);
    free(u);
  }
  std::string hist;
  char *old = unescaped_atr(blk, "HISTORY_NOTE");
  if (old != nullptr) {
    hist = old;
    free(old);
    hist += "\n[";
    if (!user.empty()) hist += user;
    if (!host.empty()) hist += "@" + host;
    if (!user.empty()) hist += ": ";
    hist += date + "] " + cn;
  } else {
    hist = "[" + user + "@" + host + ": " + date + "] " + cn;
  }
  set_escaped(blk, "HISTORY_NOTE", hist.c_str());
}

void THD_append_history_cmdline(const char *pname, int argc, char **argv, THD_3DIM_DATASET *dset) {
  if (argv == nullptr || argc < 2) return;
  char *cl = THD_cmdline_string(pname, argc, argv);
  if (cl == nullptr) return;
  std::string entry = std::string("{") + ORNU_VERSION_LABEL + ":} " + cl;
  free(cl);
  THD_append_history(dset, entry.c_str());
}

void THD_append_history_pieces(THD_3DIM_DATASET *dset, ...) {
  if (!dset_ok(dset)) return;
  std::string s;
  va_list ap;
  va_start(ap, dset);
  while (true) {
    const char *t = va_arg(ap, const char *);
    if (t == nullptr) break;
    if (t[0] == '\0') continue;
    if (!s.empty()) s += " ; ";
    s += t;
  }
  va_end(ap);
  for (char &c : s)
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') c = ' ';
  if (!s.empty()) THD_append_history(dset, s.c_str());
}

void THD_append_history_of(THD_3DIM_DATASET *old_dset, THD_3DIM_DATASET *new_dset) {
  if (!dset_ok(old_dset) || !dset_ok(new_dset)) return;
  char *h = THD_get_history(old_dset);
  if (h == nullptr) return;
  THD_append_history(new_dset, h);
  free(h);
}

void THD_copy_history_note(THD_3DIM_DATASET *old_dset, THD_3DIM_DATASET *new_dset) {
  if (!dset_ok(old_dset) || !dset_ok(new_dset)) return;
  char *h = THD_get_history(old_dset);
  if (h == nullptr) return;
  if (h[0] != '\0') set_escaped(new_dset->dblk, "HISTORY_NOTE", h);
  free(h);
}

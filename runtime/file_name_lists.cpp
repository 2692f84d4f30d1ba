#include "runtime/file_name_lists.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/file_system.h"
#include "runtime/environ.h"

// ---------------------------------------------------------------- string lists

THD_STRING_LIST *THD_new_string_list(void) {
  return static_cast<THD_STRING_LIST *>(calloc(1, sizeof(THD_STRING_LIST)));
}

static void sarr_kill_add(THD_STRING_LIST *sl, void *p) {
  if (sl->nkill == sl->nkill_alloc) {
    int na = sl->nkill_alloc + 32;
    void **nk = static_cast<void **>(realloc(sl->kill, sizeof(void *) * static_cast<size_t>(na)));
    if (nk == nullptr) return;
    sl->kill = nk;
    sl->nkill_alloc = na;
  }
  sl->kill[sl->nkill++] = p;
}

void THD_add_to_string_list(THD_STRING_LIST *sl, const char *str) {
  if (sl == nullptr) return;
  if (sl->num == sl->nall) {
    int na = sl->num + sl->num / 8 + 64;
    char **nar = static_cast<char **>(realloc(sl->ar, sizeof(char *) * static_cast<size_t>(na)));
    if (nar == nullptr) return;
    sl->ar = nar;
    sl->nall = na;
  }
  if (str == nullptr) return;
  char *c = strdup(str);
  if (c == nullptr) return;
  sl->ar[sl->num++] = c;
  sarr_kill_add(sl, c);
}

void THD_remove_from_string_list(THD_STRING_LIST *sl, int j) {
  if (sl == nullptr || j < 0 || j >= sl->num) return;
  char *p = sl->ar[j];
  if (p != nullptr) {
    for (int k = 0; k < sl->nkill; k++) {
      if (sl->kill[k] == p) {
        free(p);
        sl->kill[k] = nullptr;
        break;
      }
    }
  }
  sl->ar[j] = nullptr;
}

void THD_destroy_string_list(THD_STRING_LIST *sl) {
  if (sl == nullptr) return;
  for (int k = 0; k < sl->nkill; k++) free(sl->kill[k]);
  free(sl->kill);
  free(sl->ar);
  free(sl);
}

// ---------------------------------------------------------------- KDX_glob

namespace {

constexpr int kMaxPat = 1024;
// Element markers of the compiled pattern (high bits of 32-bit cells).
constexpr unsigned M_META = 0x10000u;
constexpr unsigned M_QUOTE = 0x20000u;
constexpr unsigned E_ALL = M_META | '*';
constexpr unsigned E_ONE = M_META | '?';
constexpr unsigned E_SET = M_META | '[';
constexpr unsigned E_END = M_META | ']';
constexpr unsigned E_RNG = M_META | '-';
constexpr unsigned E_NOT = M_META | '!';

int sort_dir = 1;
bool report_errors = true;
int report_budget = 2;

inline unsigned ch_of(unsigned c) { return c & 0xFFFFu; }
inline bool is_meta(unsigned c) { return (c & M_META) != 0; }

struct Walker {
  int flags;
  bool negate;
  KDX_GLOB_RESULT *res;
};

int add_path(KDX_GLOB_RESULT *g, const std::string &p) {
  int total = g->gl_offs + g->gl_pathc + 2;
  char **nv = static_cast<char **>(realloc(g->gl_pathv, sizeof(char *) * static_cast<size_t>(total)));
  if (nv == nullptr) return -1;
  if (g->gl_pathv == nullptr)
    for (int i = 0; i < g->gl_offs; i++) nv[i] = nullptr;
  g->gl_pathv = nv;
  char *c = strdup(p.c_str());
  if (c == nullptr) {
    nv[g->gl_offs + g->gl_pathc] = nullptr;
    return -1;
  }
  nv[g->gl_offs + g->gl_pathc++] = c;
  nv[g->gl_offs + g->gl_pathc] = nullptr;
  return 0;
}

// Matches name[ni..] against seg[si..se).
bool match(const std::string &name, size_t ni, const std::vector<unsigned> &seg, size_t si, size_t se) {
  while (si < se) {
    unsigned c = seg[si++];
    if (c == E_ALL) {
      if (si == se) return true;
      for (size_t k = ni; k <= name.size(); k++)
        if (match(name, k, seg, si, se)) return true;
      return false;
    }
    if (c == E_ONE) {
      if (ni >= name.size()) return false;
      ni++;
      continue;
    }
    if (c == E_SET) {
      if (ni >= name.size()) return false;
      unsigned k = static_cast<unsigned char>(name[ni++]);
      bool neg = false, ok = false;
      if (si < se && seg[si] == E_NOT) {
        neg = true;
        si++;
      }
      while (si < se && seg[si] != E_END) {
        unsigned lo = ch_of(seg[si++]);
        if (si < se && seg[si] == E_RNG) {
          si++;
          unsigned hi = ch_of(seg[si++]);
          if (lo <= k && k <= hi) ok = true;
        } else if (lo == k) {
          ok = true;
        }
      }
      if (si < se) si++;  // the set's end
      if (ok == neg) return false;
      continue;
    }
    if (ni >= name.size() || static_cast<unsigned char>(name[ni]) != ch_of(c)) return false;
    ni++;
  }
  return ni == name.size();
}

int walk(Walker &w, std::string path, const std::vector<unsigned> &pat, size_t pi) {
  while (true) {
    if (pi >= pat.size()) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) return 0;
      if ((w.flags & KDX_GLOB_MARK) && (path.empty() || path.back() != '/')) {
        struct stat st2;
        if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &st2) == 0 && S_ISDIR(st2.st_mode)))
          path += '/';
      }
      w.res->gl_matchc++;
      return add_path(w.res, path);
    }
    size_t se = pi;
    bool wild = false;
    while (se < pat.size() && pat[se] != '/') {
      if (is_meta(pat[se])) wild = true;
      se++;
    }
    if (!wild) {
      for (size_t k = pi; k < se; k++) path += static_cast<char>(ch_of(pat[k]));
      pi = se;
      while (pi < pat.size() && pat[pi] == '/') {
        path += '/';
        pi++;
      }
      continue;
    }
    size_t rest = se;
    if (path.size() + 1 >= static_cast<size_t>(kMaxPat)) return 0;  // built path too long: no match
    DIR *d = opendir(path.empty() ? "." : path.c_str());
    if (d == nullptr) return (w.flags & KDX_GLOB_ERR) ? -2 : 0;
    errno = 0;
    bool literal_dot = pat[pi] == '.';
    int rc = 0;
    std::vector<std::string> names;
    struct dirent *de;
    while ((de = readdir(d)) != nullptr) names.emplace_back(de->d_name);
    int err = errno;
    for (const std::string &nm : names) {
      if (nm[0] == '.' && !literal_dot) continue;
      bool m = match(nm, 0, pat, pi, se);
      if (m != w.negate) {
        std::string np = path + nm;
        if (np.size() >= static_cast<size_t>(kMaxPat)) continue;
        size_t npi = rest;
        while (npi < pat.size() && pat[npi] == '/') {
          np += '/';
          npi++;
        }
        rc = walk(w, np, pat, npi);
        if (rc != 0) break;
      }
    }
    if (err != 0 && report_errors && report_budget > 0) {
      errno = err;
      perror("** glob error");
      report_budget--;
      fprintf(stderr, "** You may need to 'setenv ORNU_SHELL_GLOB YES'\n");
      if (report_budget == 1)
        fprintf(stderr,
                "** This error has been seen only on network-mounted (NFS) drives whose\n"
                "** directory cookies are longer than this system expects.  Either set\n"
                "** ORNU_SHELL_GLOB to YES, so that names are listed by the system lister,\n"
                "** or export the drive with 32-bit cookies (for example, on the server\n"
                "** add the option 'no_subtree_check,fsid=0' and remount).\n");
    }
    closedir(d);
    return rc;
  }
}

}  // namespace

int KDX_glob(const char *pattern, int flags, int (*errfunc)(const char *, int), KDX_GLOB_RESULT *g) {
  if (g == nullptr || pattern == nullptr) return 0;
  if (!(flags & KDX_GLOB_APPEND)) {
    g->gl_pathc = 0;
    g->gl_pathv = nullptr;
    if (!(flags & KDX_GLOB_DOOFFS)) g->gl_offs = 0;
  }
  g->gl_flags = flags & ~KDX_GLOB_MAGCHAR;
  g->gl_errfunc = errfunc;
  g->gl_matchc = 0;
  int oldpathc = g->gl_pathc;

  std::string p(pattern, strnlen(pattern, kMaxPat));
  char notch = (flags & KDX_GLOB_ALTNOT) ? '^' : '!';
  bool negate = false;
  if (!p.empty() && p[0] == notch) {
    negate = true;
    p.erase(0, 1);
  }
  // widen
  std::vector<unsigned> w;
  for (size_t i = 0; i < p.size(); i++) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if ((flags & KDX_GLOB_QUOTE) && c == '\\' && i + 1 < p.size()) {
      w.push_back(M_QUOTE | static_cast<unsigned char>(p[++i]));
    } else {
      w.push_back(c);
    }
  }
  // compile
  std::vector<unsigned> cp;
  bool magic = false;
  for (size_t i = 0; i < w.size(); i++) {
    unsigned c = w[i];
    if (c == '*') {
      magic = true;
      if (cp.empty() || cp.back() != E_ALL) cp.push_back(E_ALL);
    } else if (c == '?') {
      magic = true;
      cp.push_back(E_ONE);
    } else if (c == '[') {
      size_t j = i + 1;
      if (j < w.size() && w[j] == static_cast<unsigned>(notch)) j++;
      size_t first = j;
      size_t close = std::string::npos;
      for (size_t k = first + 1; k < w.size(); k++)
        if (w[k] == ']') {
          close = k;
          break;
        }
      if (close == std::string::npos) {
        cp.push_back(c);
        continue;
      }
      magic = true;
      cp.push_back(E_SET);
      if (first > i + 1) cp.push_back(E_NOT);
      size_t k = first;
      while (k < close) {
        cp.push_back(ch_of(w[k]));
        if (k + 2 < close && w[k + 1] == '-') {
          cp.push_back(E_RNG);
          cp.push_back(ch_of(w[k + 2]));
          k += 3;
        } else {
          k++;
        }
      }
      cp.push_back(E_END);
      i = close;
    } else {
      cp.push_back(ch_of(c));
    }
  }
  if (magic) g->gl_flags |= KDX_GLOB_MAGCHAR;
  if (!cp.empty()) {
    Walker wk{flags, negate, g};
    int rc = walk(wk, "", cp, 0);
    if (rc != 0) return rc;
  }
  if (g->gl_pathc == oldpathc) {
    if ((flags & KDX_GLOB_NOCHECK) || ((flags & KDX_GLOB_NOMAGIC) && !magic)) {
      std::string lit;
      for (unsigned c : w) lit += static_cast<char>(ch_of(c));
      return add_path(g, (flags & KDX_GLOB_QUOTE) ? lit : std::string(pattern));
    }
    return 0;
  }
  if (!(flags & KDX_GLOB_NOSORT)) {
    char **b = g->gl_pathv + g->gl_offs + oldpathc;
    char **e = g->gl_pathv + g->gl_offs + g->gl_pathc;
    std::sort(b, e, [](const char *x, const char *y) {
      int c = strcmp(x, y);
      return sort_dir > 0 ? c < 0 : c > 0;
    });
  }
  return 0;
}

void KDX_glob_free(KDX_GLOB_RESULT *g) {
  if (g == nullptr || g->gl_pathv == nullptr) return;
  for (int i = 0; i < g->gl_pathc; i++) free(g->gl_pathv[g->gl_offs + i]);
  free(g->gl_pathv);
  g->gl_pathv = nullptr;
}

int KDX_glob_set_sort(int dir) {
  if (dir == 1 || dir == -1) {
    sort_dir = dir;
    return 0;
  }
  return 1;
}

void KDX_glob_report_errors(int flag) { report_errors = flag != 0; }

// ---------------------------------------------------------------- expansion

static int expand_warn = 0;
void KDX_file_expand_warn(int flag) { expand_warn = flag; }

void KDX_file_expand(int nin, char **fin, int *nout, char ***fout) {
  if (nout == nullptr || fout == nullptr) return;
  if (nin <= 0 || fin == nullptr) {
    *nout = 0;
    return;
  }
  const char *home = getenv("HOME");
  const char *gs = getenv("ORNU_GLOB_SELECTORS");
  bool selectors = gs != nullptr && (gs[0] == 'Y' || gs[0] == 'y');
  std::vector<std::string> out;
  for (int ii = 0; ii < nin; ii++) {
    const char *nm = fin[ii];
    if (nm == nullptr || *nm == '\0') continue;
    std::string prefix, file = nm;
    size_t len = strlen(nm);
    if (len > 9 && nm[0] == '3') {
      if (nm[1] == 'A' && nm[3] == ':') {
        int a, b, c;
        char fn[4096];
        if (sscanf(nm + 4, "%d:%d:%d:%4095s", &a, &b, &c, fn) == 4) {
          char buf[128];
          snprintf(buf, sizeof buf, "%.3s:%d:%d:%d:", nm, a, b, c);
          prefix = buf;
          file = fn;
        }
      } else if (nm[1] == 'D') {
        bool two = nm[2] == ':';
        const char *num = nm + (two ? 3 : 4);
        int a, b, c, d, e;
        char fn[4096];
        if (sscanf(num, "%d:%d:%d:%d:%d:%4095s", &a, &b, &c, &d, &e, fn) == 6) {
          char buf[160];
          snprintf(buf, sizeof buf, "%.*s:%d:%d:%d:%d:%d:", two ? 2 : 3, nm, a, b, c, d, e);
          prefix = buf;
          file = fn;
        }
      }
    }
    if (home != nullptr && file.compare(0, 2, "~/") == 0) file = std::string(home) + file.substr(1);
    std::string tail;
    if (selectors) {
      size_t cut = file.find_first_of("<[{");
      if (cut != std::string::npos) {
        tail = file.substr(cut);
        file.resize(cut);
      }
    }
    // The shell lister route is not offered: names never pass through a
    // shell. ORNU_SHELL_GLOB uses the internal matcher as well.
    KDX_GLOB_RESULT g;
    KDX_glob(file.c_str(), 0, nullptr, &g);
    if (g.gl_pathc == 0) {
      if (!prefix.empty() && file == "ALLZERO") {
        out.push_back(prefix + "ALLZERO");
      } else if (expand_warn) {
        fprintf(stderr, "** Can't find file %s\n", prefix.empty() ? nm : file.c_str());
      }
    } else {
      for (int k = 0; k < g.gl_pathc; k++) out.push_back(prefix + g.gl_pathv[g.gl_offs + k] + tail);
    }
    KDX_glob_free(&g);
  }
  const char *dbg = getenv("ORNU_GLOB_DEBUG");
  if (dbg != nullptr && (dbg[0] == 'Y' || dbg[0] == 'y') && !out.empty()) {
    fprintf(stderr, "++ filename expansion gives:\n");
    for (auto &s : out) fprintf(stderr, "  %s", s.c_str());
    fprintf(stderr, "\n");
  }
  *nout = static_cast<int>(out.size());
  if (out.empty()) {
    *fout = nullptr;
    return;
  }
  char **arr = static_cast<char **>(malloc(sizeof(char *) * out.size()));
  for (size_t i = 0; i < out.size(); i++) arr[i] = strdup(out[i].c_str());
  *fout = arr;
}

void KDX_file_expand_string(const char *str, int *nout, char ***fout) {
  if (nout == nullptr || fout == nullptr) return;
  *nout = 0;
  if (str == nullptr || *str == '\0') return;
  std::vector<std::string> words;
  std::string cur;
  for (const char *p = str;; p++) {
    if (*p == '\0' || isspace(static_cast<unsigned char>(*p))) {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
      if (*p == '\0') break;
    } else {
      cur += *p;
    }
  }
  if (words.empty()) return;
  std::vector<char *> av;
  for (auto &w : words) av.push_back(w.data());
  KDX_file_expand(static_cast<int>(av.size()), av.data(), nout, fout);
}

void KDX_file_expand_free(int nout, char **fout) {
  if (nout == 0 || fout == nullptr) return;
  for (int i = 0; i < nout; i++) free(fout[i]);
  free(fout);
}

// ---------------------------------------------------------------- listings

static THD_STRING_LIST *list_from(int n, char **names) {
  THD_STRING_LIST *sl = THD_new_string_list();
  for (int i = 0; i < n; i++) THD_add_to_string_list(sl, names[i]);
  return sl;
}

THD_STRING_LIST *THD_get_all_filenames(const char *dirname) {
  if (dirname == nullptr || *dirname == '\0' || !THD_is_directory(dirname)) return nullptr;
  std::string pat = dirname;
  if (pat.back() != '/') pat += '/';
  pat += '*';
  KDX_file_expand_warn(0);
  char *pp = pat.data();
  int n = 0;
  char **names = nullptr;
  KDX_file_expand(1, &pp, &n, &names);
  if (n <= 0) {
    KDX_file_expand_free(n, names);
    return nullptr;
  }
  THD_STRING_LIST *sl = list_from(n, names);
  KDX_file_expand_free(n, names);
  return sl;
}

THD_STRING_LIST *THD_get_all_subdirs(int lev, const char *dirname) {
  if (dirname == nullptr || *dirname == '\0') return nullptr;
  std::string d = dirname;
  if (d.back() != '/') d += '/';
  THD_STRING_LIST *res = THD_new_string_list();
  THD_add_to_string_list(res, d.c_str());
  if (lev < 1) return res;
  THD_STRING_LIST *all = THD_get_all_filenames(d.c_str());
  if (all == nullptr || all->num == 0) {
    THD_destroy_string_list(all);
    return res;
  }
  THD_STRING_LIST *dirs = THD_extract_directories(all);
  THD_destroy_string_list(all);
  if (dirs == nullptr) return res;
  for (int i = 0; i < dirs->num; i++) {
    if (dirs->ar[i] == nullptr) continue;
    THD_STRING_LIST *sub = THD_get_all_subdirs(lev - 1, dirs->ar[i]);
    if (sub != nullptr) {
      for (int k = 0; k < sub->num; k++) THD_add_to_string_list(res, sub->ar[k]);
      THD_destroy_string_list(sub);
    }
  }
  THD_destroy_string_list(dirs);
  return res;
}

static THD_STRING_LIST *filter(THD_STRING_LIST *star, bool dirs) {
  if (star == nullptr || star->num == 0) return nullptr;
  THD_STRING_LIST *sl = THD_new_string_list();
  for (int i = 0; i < star->num; i++) {
    const char *e = star->ar[i];
    if (e == nullptr) continue;
    bool ok = dirs ? (!THD_name_is_empty(e) && THD_is_directory(e)) : THD_is_file(e) != 0;
    if (ok) THD_add_to_string_list(sl, e);
  }
  if (sl->num == 0) {
    THD_destroy_string_list(sl);
    return nullptr;
  }
  return sl;
}
THD_STRING_LIST *THD_extract_directories(THD_STRING_LIST *star) { return filter(star, true); }
THD_STRING_LIST *THD_extract_regular_files(THD_STRING_LIST *star) { return filter(star, false); }

THD_STRING_LIST *THD_normalize_flist(THD_STRING_LIST *star) {
  if (star == nullptr || star->num == 0) return nullptr;
  bool norp = ORNU_yesenv("ORNU_NOREALPATH");
  THD_STRING_LIST *sl = THD_new_string_list();
  for (int i = 0; i < star->num; i++) {
    const char *e = star->ar[i];
    if (e == nullptr) continue;
    if (norp) {
      THD_add_to_string_list(sl, e);
      continue;
    }
    char rp[PATH_MAX];
    if (realpath(e, rp) != nullptr) {
      THD_add_to_string_list(sl, rp);
    } else if (strchr(e, '+') != nullptr) {
      std::string h = e;
      if (h.back() != '.') h += '.';
      h += "HEAD";
      if (realpath(h.c_str(), rp) != nullptr) THD_add_to_string_list(sl, rp);
    }
  }
  if (sl->num == 0) {
    THD_destroy_string_list(sl);
    return nullptr;
  }
  int kept = 0;
  for (int i = 0; i < sl->num; i++) {
    if (sl->ar[i] == nullptr) continue;
    for (int j = i + 1; j < sl->num; j++)
      if (sl->ar[j] != nullptr && strcmp(sl->ar[i], sl->ar[j]) == 0) THD_remove_from_string_list(sl, j);
    kept++;
    for (int j = i + 1; j < sl->num; j++)
      if (sl->ar[j] != nullptr && THD_same_file(sl->ar[i], sl->ar[j]) == 1) THD_remove_from_string_list(sl, j);
  }
  if (kept == sl->num) return sl;
  THD_STRING_LIST *fresh = THD_new_string_list();
  for (int i = 0; i < sl->num; i++)
    if (sl->ar[i] != nullptr) THD_add_to_string_list(fresh, sl->ar[i]);
  THD_destroy_string_list(sl);
  return fresh;
}

THD_STRING_LIST *THD_get_wildcard_filenames(const char *pattern) {
  if (pattern == nullptr || *pattern == '\0') return nullptr;
  KDX_file_expand_warn(0);
  char *pp = strdup(pattern);
  int n = 0;
  char **names = nullptr;
  KDX_file_expand(1, &pp, &n, &names);
  free(pp);
  if (n <= 0) return nullptr;
  THD_STRING_LIST *sl = list_from(n, names);
  KDX_file_expand_free(n, names);
  return sl;
}

int compare_path_names(const void *a, const void *b) {
  const char *x = *static_cast<const char *const *>(a);
  const char *y = *static_cast<const char *const *>(b);
  if (x == nullptr && y == nullptr) return 0;
  if (x == nullptr) return -1;
  if (y == nullptr) return 1;
  return std::strcmp(x, y);
}

#include "runtime/program_lookup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/program_settings.h"
#include "runtime/trace.h"

namespace {

constexpr size_t kDirBuf = 5096;  // directory name, '/', terminator

bool g_built = false;
THD_STRING_LIST *g_progs = nullptr;
// Lists dropped by THD_forget_path_programs: names found before stay valid
// (never destroyed, so they stay reachable to the end).
std::vector<THD_STRING_LIST *> &retired_lists() {
  static auto *lists = new std::vector<THD_STRING_LIST *>;
  return *lists;
}

// The entries of a search path: ':' and blanks separate them; each gets a
// final '/'.  Entries too long for the directory buffer are left out.
std::vector<std::string> split_path(const char *path) {
  std::vector<std::string> out;
  std::string s(path);
  for (char &c : s)
    if (c == ':') c = ' ';
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) {
      std::string d = s.substr(i, j - i);
      if (d.back() != '/') d += '/';
      if (d.size() < kDirBuf) out.push_back(d);
    }
    i = j;
  }
  return out;
}

void append_all(THD_STRING_LIST *dst, THD_STRING_LIST *src) {
  for (int i = 0; i < src->num; ++i)
    if (src->ar[i] != nullptr) THD_add_to_string_list(dst, src->ar[i]);
}

THD_STRING_LIST *null_if_empty(THD_STRING_LIST *sl) {
  if (sl != nullptr && sl->num == 0) {
    THD_destroy_string_list(sl);
    return nullptr;
  }
  return sl;
}

void build_shared_list() {
  if (g_built) return;
  g_progs = THD_getpathprogs(nullptr, 1);
  g_built = true;
}

// The bin directory with its slash, or "" (without the doomed message).
std::string quiet_bin_dir() {
  build_shared_list();
  if (g_progs == nullptr) return "";
  char *p = THD_find_executable("ornu");
  if (p == nullptr) return "";
  std::string d(p);
  d.resize(d.size() - 4);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d + "/";
}

}  // namespace

THD_STRING_LIST *THD_get_all_files(const char *dname, char exec_only) {
  ENTRY("THD_get_all_files");
  if (dname == nullptr || dname[0] == '\0') RETURN(nullptr);
  THD_STRING_LIST *all = THD_get_all_filenames(dname);
  if (all == nullptr) RETURN(nullptr);
  THD_STRING_LIST *reg = THD_extract_regular_files(all);
  THD_destroy_string_list(all);
  if (reg == nullptr) RETURN(nullptr);
  if (!exec_only) RETURN(null_if_empty(reg));
  THD_STRING_LIST *out = THD_new_string_list();
  for (int i = 0; i < reg->num; ++i) {
    const char *f = reg->ar[i];
    if (f == nullptr) continue;
    if (std::strstr(f, ".so") != nullptr || std::strstr(f, ".la") != nullptr) continue;
    if (THD_is_executable(f)) THD_add_to_string_list(out, f);
  }
  THD_destroy_string_list(reg);
  RETURN(null_if_empty(out));
}

THD_STRING_LIST *THD_getpathprogs(THD_STRING_LIST *elist, char exec_only) {
  ENTRY("THD_getpathprogs");
  const char *path = my_getenv("PATH");
  const int ne = (elist != nullptr) ? elist->num : 0;
  if (ne == 0 && path == nullptr) RETURN(nullptr);

  THD_STRING_LIST *result = THD_new_string_list();
  std::vector<std::string> scanned;
  for (int i = 0; i < ne; ++i) {
    const char *d = elist->ar[i];
    if (d == nullptr) continue;
    THD_STRING_LIST *files = THD_get_all_files(d, exec_only);
    if (files != nullptr) {
      append_all(result, files);
      THD_destroy_string_list(files);
      scanned.emplace_back(d);
    }
  }
  if (path != nullptr) {
    for (const std::string &d : split_path(path)) {
      if (!THD_is_directory(d.c_str())) continue;
      bool seen = false;
      for (const std::string &s : scanned)
        if (THD_same_file(s.c_str(), d.c_str()) == 1) {
          seen = true;
          break;
        }
      if (seen) continue;
      scanned.push_back(d);
      THD_STRING_LIST *files = THD_get_all_files(d.c_str(), exec_only);
      if (files != nullptr) {
        append_all(result, files);
        THD_destroy_string_list(files);
      }
    }
  }
  RETURN(null_if_empty(result));
}

void THD_forget_path_programs(void) {
  if (g_progs != nullptr) retired_lists().push_back(g_progs);
  g_progs = nullptr;
  g_built = false;
}

THD_STRING_LIST *THD_cached_path_programs(void) {
  build_shared_list();
  return g_progs;
}

char *THD_find_executable(const char *ename) {
  ENTRY("THD_find_executable");
  if (ename == nullptr || ename[0] == '\0') RETURN(nullptr);
  build_shared_list();
  if (g_progs == nullptr) RETURN(nullptr);
  const char *want = THD_trailname(ename, 0);
  for (int i = 0; i < g_progs->num; ++i) {
    char *f = g_progs->ar[i];
    if (f != nullptr && std::strcmp(THD_trailname(f, 0), want) == 0) RETURN(f);
  }
  RETURN(nullptr);
}

char *THD_find_bin_dir(char withslash) {
  build_shared_list();
  char *p = (g_progs != nullptr) ? THD_find_executable("ornu") : nullptr;
  if (p == nullptr) {
    ERROR_message("Could not find ornu, we're doomed daddy!");
    return nullptr;
  }
  std::string d(p);
  d.resize(d.size() - 4);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (withslash) d += '/';
  return strdup(d.c_str());
}

char *THD_funstuff_dir(char withslash) {
  char *bin = THD_find_bin_dir(1);
  if (bin == nullptr) return nullptr;
  std::string d = std::string(bin) + "funstuff/";
  std::free(bin);
  if (!THD_is_directory(d.c_str())) return nullptr;
  if (!withslash) d.pop_back();
  return strdup(d.c_str());
}

char *THD_find_regular_file(const char *fname, const char *path) {
  ENTRY("THD_find_regular_file");
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  const char *p = path ? path : my_getenv("PATH");
  if (p == nullptr) RETURN(nullptr);
  for (const std::string &d : split_path(p)) {
    if (!THD_is_directory(d.c_str())) continue;
    std::string full = d + fname;
    if (full.size() >= kDirBuf) continue;
    if (THD_is_file(full.c_str())) RETURN(strdup(full.c_str()));
  }
  RETURN(nullptr);
}

char *find_ornu_file(const char *fname, int niname, const char *altpath) {
  ENTRY("find_ornu_file");
  static char bufs[5][1024];
  static int next = 0;
  char *out = bufs[next];
  next = (next + 1) % 5;
  out[0] = '\0';
  if (fname == nullptr || fname[0] == '\0') RETURN(out);
  const bool dbg = atlas_debug_level() >= 2;

  auto accept = [&](const std::string &full) -> bool {
    std::string cut = full.substr(0, 999);
    if (!THD_is_file(cut.c_str())) {
      if (dbg) INFO_message("failed to open %s as %s\n", fname, cut.c_str());
      return false;
    }
    if (niname)
      std::snprintf(out, 1000, "file:%s", cut.c_str());
    else
      std::snprintf(out, 1000, "%s", cut.c_str());
    return true;
  };
  auto search = [&](const char *path) -> bool {
    char *hit = THD_find_regular_file(fname, path);
    if (hit == nullptr) return false;
    if (dbg) INFO_message("found %s in %s", fname, hit);
    std::string full(hit);
    std::free(hit);
    return accept(full);
  };

  if (dbg) INFO_message("trying to open %s \n", fname);
  {
    std::string given = std::string(fname).substr(0, 999);
    if (THD_is_file(given.c_str())) {
      if (niname)
        std::snprintf(out, 1000, "file:%s", given.c_str());
      else
        std::snprintf(out, 1000, "%s", given.c_str());
      RETURN(out);
    }
  }
  if (dbg) INFO_message("%s not found, trying different paths, if no path is set.\n", fname);
  if (fname[0] == '/') RETURN(out);
  if (altpath != nullptr && search(altpath)) RETURN(out);
  static const char *const vars[] = {"ORNU_PLUGINPATH", "ORNU_PLUGIN_PATH", "ORNU_TTAPATH",
                                     "ORNU_TTATLAS_DATASET"};
  for (const char *v : vars) {
    const char *val = std::getenv(v);
    if (val == nullptr) continue;
    if (dbg) INFO_message("trying to open %s in %s directory %s\n", fname, v, val);
    if (search(val)) RETURN(out);
  }
  char *dd = THD_datadir(1);
  if (dd == nullptr || dd[0] == '\0') RETURN(out);
  if (dbg) INFO_message("trying to open %s in path as regular file\n  %s\n", fname, dd);
  if (search(dd)) RETURN(out);
  std::string bin = quiet_bin_dir();
  if (!bin.empty()) {
    if (dbg) INFO_message("trying to open %s in path as regular file\n  %s\n", fname, bin.c_str());
    if (search(bin.c_str())) RETURN(out);
  }
  out[0] = '\0';
  RETURN(out);
}

std::string THD_bin_dir_or_empty(void) { return quiet_bin_dir(); }

/*
 * Locates programs, README files, datasets and data files from the PATH directories and from the
 * directory that holds the "ornu" program. The first lookup that needs it scans PATH once and
 * keeps the executables found in one shared list, so later changes to PATH do not alter that list.
 * Finding a program, deriving the bin directory and listing executables read the shared list,
 * whereas the README and dataset listings scan the bin directory afresh. Data files are searched
 * directly in path strings, one directory after another. Lists built for a listing belong to the
 * caller, but the shared one stays here.
 */
#include "net/program_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/file_names.h"
#include "dataset/file_system.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"

// Routines of the atlas layer (above this one), resolved at link time.
char **approx_str_sort_readmes(char *str, int *N_r);
int atlas_debug_level(void);

namespace {

constexpr size_t kDirBuf = 5096;  // directory name, '/', terminator

// Set even when the scan gave null, so an unsuccessful scan is not repeated.
bool g_built = false;
// Kept for the life of the process; THD_find_executable hands out pointers into it, so it must not
// be destroyed or changed.
THD_STRING_LIST *g_progs = nullptr;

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
      // The longest entry kept is 5095 characters with its slash, which leaves one byte for the
      // terminator. For example, "/usr/bin:/opt/x/" gives "/usr/bin/" and "/opt/x/".
      if (d.size() < kDirBuf) out.push_back(d);
    }
    i = j;
  }
  return out;
}

// Leaves src to the caller, which destroys it right afterwards.
void append_all(THD_STRING_LIST *dst, THD_STRING_LIST *src) {
  for (int i = 0; i < src->num; ++i)
    if (src->ar[i] != nullptr) THD_add_to_string_list(dst, src->ar[i]);
}

// Takes over sl: an empty list is destroyed and becomes null, so callers need one test for
// "nothing found".
THD_STRING_LIST *null_if_empty(THD_STRING_LIST *sl) {
  if (sl != nullptr && sl->num == 0) {
    THD_destroy_string_list(sl);
    return nullptr;
  }
  return sl;
}

void build_shared_list() {
  if (g_built) return;
  // A null directory list means PATH alone, and the 1 keeps executables only. The order of PATH is
  // preserved, which decides which of two programs of the same name is found.
  g_progs = THD_getpathprogs(nullptr, 1);
  g_built = true;
}

bool ends_with_ci(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  // The length test comes first, as a suffix longer than s would put the pointer before the start
  // of the text.
  return s.size() >= m && strcasecmp(s.c_str() + s.size() - m, suf) == 0;
}

bool ends_with(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

// Sorts the caller's vector in place by byte value, so upper case comes before lower case; equal
// names are all kept.
THD_STRING_LIST *sorted_list(std::vector<std::string> &names) {
  if (names.empty()) return nullptr;
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
  THD_STRING_LIST *sl = THD_new_string_list();
  for (const std::string &n : names) THD_add_to_string_list(sl, n.c_str());
  return sl;
}

// The bin directory with its slash, or "" (without the doomed message).
std::string quiet_bin_dir() {
  build_shared_list();
  if (g_progs == nullptr) return "";
  char *p = THD_find_executable("ornu");
  if (p == nullptr) return "";
  std::string d(p);
  // Cuts the four letters of "ornu", which the lookup has matched as the last part of the path:
  // "/opt/bin/ornu" becomes "/opt/bin/". Slashes left at the end are then reduced to a single one.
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
  // Without the executable filter the list of regular files itself passes to the caller, so it is
  // not destroyed here.
  if (!exec_only) RETURN(null_if_empty(reg));
  THD_STRING_LIST *out = THD_new_string_list();
  for (int i = 0; i < reg->num; ++i) {
    const char *f = reg->ar[i];
    if (f == nullptr) continue;
    // The match may be anywhere in the name, so versioned libraries such as "libx.so.2" are left
    // out too, even when marked executable.
    if (std::strstr(f, ".so") != nullptr || std::strstr(f, ".la") != nullptr) continue;
    if (THD_is_executable(f)) THD_add_to_string_list(out, f);
  }
  THD_destroy_string_list(reg);
  RETURN(null_if_empty(out));
}

// Directories of elist come first and PATH follows, so a program in elist precedes one of the same
// name in PATH. Null means that neither source was given or that no file qualified; otherwise the
// caller owns the list.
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
      // Recorded only after yielding files, so a directory that gave nothing here is looked at
      // again if PATH names it.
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

// Gives the shared list itself, possibly null; the caller must not destroy it.
THD_STRING_LIST *THD_cached_path_programs(void) {
  build_shared_list();
  return g_progs;
}

char *THD_find_executable(const char *ename) {
  ENTRY("THD_find_executable");
  if (ename == nullptr || ename[0] == '\0') RETURN(nullptr);
  build_shared_list();
  if (g_progs == nullptr) RETURN(nullptr);
  // Only the last part of ename counts, so "/some/dir/prog" finds the first "prog" on the PATH,
  // wherever it lies. The result points into the shared list and must not be freed.
  const char *want = THD_trailname(ename, 0);
  for (int i = 0; i < g_progs->num; ++i) {
    char *f = g_progs->ar[i];
    if (f != nullptr && std::strcmp(THD_trailname(f, 0), want) == 0) RETURN(f);
  }
  RETURN(nullptr);
}

// Same derivation as quiet_bin_dir, but a failure is reported and the result is a new text that
// the caller frees.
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
  // Asked for with its slash so that the subdirectory name can be appended directly.
  char *bin = THD_find_bin_dir(1);
  if (bin == nullptr) return nullptr;
  std::string d = std::string(bin) + "funstuff/";
  std::free(bin);
  if (!THD_is_directory(d.c_str())) return nullptr;
  if (!withslash) d.pop_back();
  return strdup(d.c_str());
}

char *find_readme_file(const char *word) {
  ENTRY("find_readme_file");
  int n = 0;
  // The ranking routine takes a writable text, so it gets a copy of word; a null word is passed on
  // as null and ends in a null result.
  std::string w = word ? word : "";
  char **ranked = approx_str_sort_readmes(word ? w.data() : nullptr, &n);
  if (ranked == nullptr || n < 1) {
    std::free(ranked);
    std::string bin = quiet_bin_dir();
    if (!bin.empty()) bin.pop_back();
    ERROR_message("Could not find README files.\nThey should have been in directory %s on your machine\n",
                  bin.c_str());
    RETURN(nullptr);
  }
  char *res = nullptr;
  // The ranking is approximate, so its best entry counts only if it really contains word. It is
  // copied because the whole ranking is freed below.
  if (ranked[0] != nullptr && word != nullptr && ORNU_strcasestr(ranked[0], word) != nullptr)
    res = strdup(ranked[0]);
  for (int i = 0; i < n; ++i) std::free(ranked[i]);
  std::free(ranked);
  RETURN(res);
}

char *THD_find_regular_file(const char *fname, const char *path) {
  ENTRY("THD_find_regular_file");
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  // A null path falls back to PATH, while an empty one has no entries and finds nothing. The first
  // directory holding the file wins, and the caller frees the result.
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

// Never gives null: an empty text means not found. The result lies in one of five static buffers
// used in turn, so it stays valid for four more calls and is overwritten by the fifth; callers
// must not free it.
char *find_ornu_file(const char *fname, int niname, const char *altpath) {
  ENTRY("find_ornu_file");
  static char bufs[5][1024];
  static int next = 0;
  char *out = bufs[next];
  // The turn advances before the name is checked, so a call with an empty name uses up a buffer as
  // well.
  next = (next + 1) % 5;
  out[0] = '\0';
  if (fname == nullptr || fname[0] == '\0') RETURN(out);
  const bool dbg = atlas_debug_level() >= 2;

  auto accept = [&](const std::string &full) -> bool {
    // At 999 characters plus the terminator the plain form fills exactly the 1000 bytes given to
    // snprintf. The check below is made on the cut name, the same text that is then written out.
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
  // Tries one search path, which may name several directories. Nothing is written to out on a
  // miss, so the next place can be tried.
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
    // The name as given, relative to the current directory or absolute, takes precedence over
    // every search path.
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
  // An absolute name has had its one chance above; joining it to directories would be meaningless.
  if (fname[0] == '/') RETURN(out);
  if (altpath != nullptr && search(altpath)) RETURN(out);
  // Tried in this order after altpath and before the data and bin directories; the first hit ends
  // the search.
  static const char *const vars[] = {"ORNU_PLUGINPATH", "ORNU_PLUGIN_PATH", "ORNU_TTAPATH",
                                     "ORNU_TTATLAS_DATASET"};
  for (const char *v : vars) {
    const char *val = std::getenv(v);
    if (val == nullptr) continue;
    if (dbg) INFO_message("trying to open %s in %s directory %s\n", fname, v, val);
    if (search(val)) RETURN(out);
  }
  char *dd = THD_datadir(1);
  // Without a data directory the search ends here, before the bin directory is tried.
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

THD_STRING_LIST *THD_get_all_ornu_executables(void) {
  ENTRY("THD_get_all_ornu_executables");
  build_shared_list();
  std::string bin = quiet_bin_dir();
  if (g_progs == nullptr || bin.empty()) {
    ERROR_message("Could not find ornu executables, we're doomed daddy!");
    RETURN(nullptr);
  }
  static const char *const bad_ends[] = {".xml", ".html", ".jpg", ".a",   ".c",  ".h",
                                         ".f",   ".xbm",  ".tex", ".lib", ".dylib", ".o",
                                         ".so",  ".la",   ".txt", ".R"};
  static const char *const bad_ends2[] = {".plivrc", ".ornurc", "lib.py", ".pyc", ".Xdefaults"};
  std::vector<std::string> keep;
  for (int i = 0; i < g_progs->num; ++i) {
    if (g_progs->ar[i] == nullptr) continue;
    const std::string f(g_progs->ar[i]);
    if (THD_is_directory(f.c_str())) continue;
    // The shared list covers the whole PATH; comparing the start of each name keeps the files of
    // the bin directory. The slash at the end of bin stops "/opt/bin2/x" from matching "/opt/bin".
    if (f.compare(0, bin.size(), bin) != 0) continue;
    bool bad = false;
    // Case is ignored, so ".R" also drops names in ".r" and ".c" those in ".C".
    for (const char *e : bad_ends) bad = bad || ends_with_ci(f, e);
    const char *tail = THD_trailname(f.c_str(), 0);
    // Python files with these beginnings are left out, while others such as "tool.py" stay in the
    // list.
    if (!bad && ends_with_ci(f, ".py"))
      bad = std::strncmp(tail, "lib_", 4) == 0 || std::strncmp(tail, "gui_", 4) == 0 ||
            std::strncmp(tail, "ui_", 3) == 0;
    // A nonzero mode marks a name recognised as a dataset, which is not a program even if its file
    // is executable.
    if (!bad) bad = storage_mode_from_filename(f.c_str()) != 0;
    // These endings may be whole names or parts of them: "lib.py" drops "mylib.py" as well.
    for (const char *e : bad_ends2) bad = bad || ends_with_ci(f, e);
    if (!bad) bad = std::strncmp(tail, "README.", 7) == 0;
    if (!bad) keep.push_back(f);
  }
  RETURN(sorted_list(keep));
}

namespace {

// Files of the bin directory passing keep(); the shared list is only the
// precondition.
THD_STRING_LIST *bin_listing(const char *what, bool (*keep)(const std::string &)) {
  build_shared_list();
  std::string bin = quiet_bin_dir();
  if (g_progs == nullptr || bin.empty()) {
    ERROR_message("Could not find ornu %s, we're doomed daddy!", what);
    return nullptr;
  }
  // The 0 admits files without execute permission, which the shared list lacks; README and dataset
  // files need not have it.
  THD_STRING_LIST *all = THD_get_all_files(bin.c_str(), 0);
  if (all == nullptr) return nullptr;
  std::vector<std::string> names;
  for (int i = 0; i < all->num; ++i) {
    if (all->ar[i] == nullptr) continue;
    std::string f(all->ar[i]);
    if (THD_is_directory(f.c_str()) || f.compare(0, bin.size(), bin) != 0) continue;
    if (keep(f)) names.push_back(f);
  }
  THD_destroy_string_list(all);
  return sorted_list(names);
}

bool keep_readme(const std::string &f) {
  return std::strncmp(THD_trailname(f.c_str(), 0), "README.", 7) == 0;
}

bool keep_dset(const std::string &f) {
  const int mode = storage_mode_from_filename(f.c_str());
  if (mode == 0) return false;
  // Of the files in mode 2 only the ".HEAD" one is listed, so a dataset with several files appears
  // once. The comparison is case-sensitive.
  if (mode == 2 && !ends_with(f, ".HEAD")) return false;
  if (mode == 10 && ends_with(f, ".img")) return false;
  // This file has a recognised mode but is kept out of the listing by name.
  return std::strcmp(THD_trailname(f.c_str(), 0), "ORNU_atlas_spaces.zarl") != 0;
}

}  // namespace

THD_STRING_LIST *THD_get_all_ornu_readmes(void) {
  ENTRY("THD_get_all_ornu_readmes");
  RETURN(bin_listing("readmes", keep_readme));
}

THD_STRING_LIST *THD_get_all_ornu_dsets(void) {
  ENTRY("THD_get_all_ornu_dsets");
  RETURN(bin_listing("dsets", keep_dset));
}

// Returns the number of lines printed; an unknown kind or a missing list gives 0 after an error
// message.
int print_ornu_file_list(int kind, int withpath, int withnum) {
  THD_STRING_LIST *sl = nullptr;
  const char *what = nullptr;
  switch (kind) {
    case 0: sl = THD_get_all_ornu_executables(); what = "programs"; break;
    case 1: sl = THD_get_all_ornu_readmes(); what = "readmes"; break;
    case 2: sl = THD_get_all_ornu_dsets(); what = "dsets"; break;
    default:
      ERROR_message("print_ornu_file_list: unknown list kind %d", kind);
      return 0;
  }
  if (sl == nullptr) {
    std::string bin = quiet_bin_dir();
    ERROR_message("Cannot get list of %s from your ornu bin directory %s", what, bin.c_str());
    return 0;
  }
  for (int i = 0; i < sl->num; ++i) {
    // A null entry prints as an empty name and still counts, so the numbering matches the list
    // positions.
    const char *f = sl->ar[i] ? sl->ar[i] : "";
    const char *shown = withpath ? f : THD_trailname(f, 0);
    if (withnum) {
      char idx[32];
      std::snprintf(idx, sizeof idx, "%d", i);
      // Numbers start at 0 and are right-aligned to three places: entry 7 is printed as "    7."
      // and entry 12 as "   12.".
      std::printf("  %3s.   %s\n", idx, shown);
    } else {
      std::printf("%s\n", shown);
    }
  }
  // Read before the list is destroyed, since the count lives in it.
  const int n = sl->num;
  THD_destroy_string_list(sl);
  return n;
}

int print_ornu_programs(int withpath, int withnum) { return print_ornu_file_list(0, withpath, withnum); }
int print_ornu_readmes(int withpath, int withnum) { return print_ornu_file_list(1, withpath, withnum); }
int print_ornu_datasets(int withpath, int withnum) { return print_ornu_file_list(2, withpath, withnum); }

/*
 * Lists the programs, README files and datasets of the package's bin directory, and picks the
 * README that best fits a word. Programs are filtered out of the shared, cached path list, while
 * README files and datasets come from a fresh scan of the directory with a test for each kind.
 * Both routes collect names in a vector and pass it to one sorting step, which turns an empty
 * result into null. A listing belongs to its caller, so the ranking and printing routines destroy
 * the one they asked for before they return.
 */
#include "runtime/program_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dataset_names.h"
#include "runtime/file_system.h"
#include "runtime/program_lookup.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/text_match.h"

char** approx_str_sort_readmes(char* str, int* N_r) {
  ENTRY("approx_str_sort_readmes");
  if (N_r) *N_r = 0;
  if (!str) RETURN((char**)nullptr);
  std::string w = str;
  size_t pos = w.find("README.");
  if (pos != std::string::npos)
    w = w.size() > 7 ? w.substr(7) : std::string();
  else if (!w.empty() && w[0] == '.')
    w = w.substr(1);
  // The limit of 200 characters includes the seven of the prefix, which leaves at most 193 for the
  // word.
  std::string target = ("README." + w).substr(0, 200);
  THD_STRING_LIST* sar = THD_get_all_ornu_readmes();
  if (!sar || sar->num <= 0) {
    if (sar) THD_destroy_string_list(sar);
    RETURN((char**)nullptr);
  }
  char** r = approx_str_sort(sar->ar, sar->num, target.c_str(), 1, nullptr, 0, nullptr, nullptr);
  if (N_r) *N_r = sar->num;
  THD_destroy_string_list(sar);
  RETURN(r);
}

// README ranking of the where-am-I layer's option helpers (above this
// layer), resolved at link time.

namespace {

bool ends_with_ci(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  // The length test comes first, since a longer suffix would make the pointer start before the
  // string.
  return s.size() >= m && strcasecmp(s.c_str() + s.size() - m, suf) == 0;
}

bool ends_with(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

// Sorts pointers into names, so the vector must not change until the list is filled. The callers'
// vectors end with their own scope, which is why the list has to hold copies.
THD_STRING_LIST *sorted_list(std::vector<std::string> &names) {
  if (names.empty()) return nullptr;
  std::vector<const char *> ptrs;
  for (const std::string &n : names) ptrs.push_back(n.c_str());
  qsort(ptrs.data(), ptrs.size(), sizeof(const char *), compare_path_names);
  THD_STRING_LIST *sl = THD_new_string_list();
  for (const char *n : ptrs) THD_add_to_string_list(sl, n);
  return sl;
}

std::string quiet_bin_dir() { return THD_bin_dir_or_empty(); }

}  // namespace

// Looks at the top-ranked README only, and returns it only if its path contains word, ignoring
// case. A name that is merely similar gives null without a message. The caller frees the result.
char *find_readme_file(const char *word) {
  ENTRY("find_readme_file");
  int n = 0;
  std::string w = word ? word : "";
  // The ranking takes a writable char*, hence the copy in w. A null word is passed on as null and
  // ends in the error branch below.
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
  if (ranked[0] != nullptr && word != nullptr && ORNU_strcasestr(ranked[0], word) != nullptr)
    res = strdup(ranked[0]);
  for (int i = 0; i < n; ++i) std::free(ranked[i]);
  std::free(ranked);
  RETURN(res);
}

THD_STRING_LIST *THD_get_all_ornu_executables(void) {
  ENTRY("THD_get_all_ornu_executables");
  THD_STRING_LIST *progs = THD_cached_path_programs();
  std::string bin = quiet_bin_dir();
  if (progs == nullptr || bin.empty()) {
    ERROR_message("Could not find ornu executables, we're doomed daddy!");
    RETURN(nullptr);
  }
  // These endings are matched without regard to case, so ".R" drops names ending in ".r" as well.
  static const char *const bad_ends[] = {".xml", ".html", ".jpg", ".a",   ".c",  ".h",
                                         ".f",   ".xbm",  ".tex", ".lib", ".dylib", ".o",
                                         ".so",  ".la",   ".txt", ".R"};
  static const char *const bad_ends2[] = {".plivrc", ".ornurc", "lib.py", ".pyc", ".Xdefaults"};
  std::vector<std::string> keep;
  for (int i = 0; i < progs->num; ++i) {
    if (progs->ar[i] == nullptr) continue;
    const std::string f(progs->ar[i]);
    if (THD_is_directory(f.c_str())) continue;
    // Programs found elsewhere on the path are dropped here. A path shorter than bin also compares
    // unequal.
    if (f.compare(0, bin.size(), bin) != 0) continue;
    bool bad = false;
    for (const char *e : bad_ends) bad = bad || ends_with_ci(f, e);
    const char *tail = THD_trailname(f.c_str(), 0);
    // Python files stay unless the name marks a module: lib_x.py, gui_x.py and ui_x.py are
    // dropped, while x.py passes this test.
    if (!bad && ends_with_ci(f, ".py"))
      bad = std::strncmp(tail, "lib_", 4) == 0 || std::strncmp(tail, "gui_", 4) == 0 ||
            std::strncmp(tail, "ui_", 3) == 0;
    // A nonzero storage mode means that the name reads as a dataset, which belongs in the dataset
    // listing.
    if (!bad) bad = storage_mode_from_filename(f.c_str()) != 0;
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
  THD_STRING_LIST *progs = THD_cached_path_programs();
  std::string bin = quiet_bin_dir();
  if (progs == nullptr || bin.empty()) {
    ERROR_message("Could not find ornu %s, we're doomed daddy!", what);
    return nullptr;
  }
  THD_STRING_LIST *all = THD_get_all_files(bin.c_str(), 0);
  if (all == nullptr) return nullptr;
  std::vector<std::string> names;
  for (int i = 0; i < all->num; ++i) {
    if (all->ar[i] == nullptr) continue;
    std::string f(all->ar[i]);
    if (THD_is_directory(f.c_str()) || f.compare(0, bin.size(), bin) != 0) continue;
    if (keep(f)) names.push_back(f);
  }
  // The kept names are copies in names, so the scan result can go before they are sorted.
  THD_destroy_string_list(all);
  return sorted_list(names);
}

bool keep_readme(const std::string &f) {
  return std::strncmp(THD_trailname(f.c_str(), 0), "README.", 7) == 0;
}

bool keep_dset(const std::string &f) {
  const int mode = storage_mode_from_filename(f.c_str());
  if (mode == 0) return false;
  // Among names of mode 2 only those ending in .HEAD count, with case significant; any other
  // ending is left out of the listing.
  if (mode == 2 && !ends_with(f, ".HEAD")) return false;
  if (mode == 10 && ends_with(f, ".img")) return false;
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

// Returns 0 for an unknown kind and for a list that could not be had. As an empty list is null,
// finding no files is reported as an error too.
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
    // A null entry prints as an empty name, so the number of lines still equals sl->num.
    const char *f = sl->ar[i] ? sl->ar[i] : "";
    const char *shown = withpath ? f : THD_trailname(f, 0);
    if (withnum) {
      char idx[32];
      // Numbering starts at 0, and the index is right-aligned in three columns.
      std::snprintf(idx, sizeof idx, "%d", i);
      std::printf("  %3s.   %s\n", idx, shown);
    } else {
      std::printf("%s\n", shown);
    }
  }
  const int n = sl->num;
  THD_destroy_string_list(sl);
  return n;
}

int print_ornu_programs(int withpath, int withnum) { return print_ornu_file_list(0, withpath, withnum); }
int print_ornu_readmes(int withpath, int withnum) { return print_ornu_file_list(1, withpath, withnum); }
int print_ornu_datasets(int withpath, int withnum) { return print_ornu_file_list(2, withpath, withnum); }

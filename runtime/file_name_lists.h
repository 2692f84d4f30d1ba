// File-name lists (THD_STRING_LIST) and wildcard expansion: directory
// listings, directory trees, filters, real-path normalisation, the name
// expander KDX_file_expand and the self-contained matcher KDX_glob.
#pragma once

// A counted, growable list of owned text copies. Entries may be null after
// a removal. Every copy is also in the list's kill list, freed on destroy.
struct THD_STRING_LIST {
  int num = 0;       // entries in use
  int nall = 0;      // entry slots allocated
  char **ar = nullptr;
  int nkill = 0;     // pointers in the kill list
  int nkill_alloc = 0;
  void **kill = nullptr;
};
typedef THD_STRING_LIST THD_string_array;

// A new, empty list (caller destroys with THD_destroy_string_list).
THD_STRING_LIST *THD_new_string_list(void);
// Appends a private copy of str (null adds nothing, but may grow the array).
void THD_add_to_string_list(THD_STRING_LIST *sl, const char *str);
// Frees entry j's copy and sets the entry to null (num unchanged).
void THD_remove_from_string_list(THD_STRING_LIST *sl, int j);
// Frees every copy, the arrays and the record. Null is ignored.
void THD_destroy_string_list(THD_STRING_LIST *sl);

#define INIT_SARR(name) ((name) = THD_new_string_list())
#define ADDTO_SARR(name, str) THD_add_to_string_list((name), (str))
#define REMOVEFROM_SARR(name, j) THD_remove_from_string_list((name), (j))
#define DESTROY_SARR(name) do { THD_destroy_string_list(name); (name) = nullptr; } while (0)
#define SARR_NUM(name) ((name)->num)
#define SARR_STRING(name, i) ((name)->ar[(i)])

// Directory listings and filters (new lists owned by the caller, or null).
THD_STRING_LIST *THD_get_all_filenames(const char *dirname);
THD_STRING_LIST *THD_get_all_subdirs(int lev, const char *dirname);
THD_STRING_LIST *THD_extract_directories(THD_STRING_LIST *star);
THD_STRING_LIST *THD_extract_regular_files(THD_STRING_LIST *star);
THD_STRING_LIST *THD_normalize_flist(THD_STRING_LIST *star);
THD_STRING_LIST *THD_get_wildcard_filenames(const char *pattern);

// Name expansion: *nout and *fout receive a new malloc'ed array of malloc'ed
// texts (free with KDX_file_expand_free).
void KDX_file_expand(int nin, char **fin, int *nout, char ***fout);
void KDX_file_expand_string(const char *str, int *nout, char ***fout);
void KDX_file_expand_free(int nout, char **fout);
void KDX_file_expand_warn(int flag);

// Wildcard matcher.
enum {
  KDX_GLOB_APPEND = 1,
  KDX_GLOB_DOOFFS = 2,
  KDX_GLOB_ERR = 4,
  KDX_GLOB_MAGCHAR = 8,
  KDX_GLOB_MARK = 16,
  KDX_GLOB_NOCHECK = 32,
  KDX_GLOB_NOSORT = 64,
  KDX_GLOB_QUOTE = 128,
  KDX_GLOB_NOMAGIC = 256,
  KDX_GLOB_ALTNOT = 512
};

struct KDX_GLOB_RESULT {
  int gl_pathc = 0;          // paths (excluding leading slots)
  int gl_matchc = 0;         // matches of the last call
  int gl_offs = 0;           // leading null slots
  int gl_flags = 0;          // options of the last call (+8 when it had wildcards)
  int (*gl_errfunc)(const char *, int) = nullptr;  // stored, never called
  char **gl_pathv = nullptr;
};

// 0, -1 (out of memory) or -2 (unreadable directory with KDX_GLOB_ERR).
int KDX_glob(const char *pattern, int flags, int (*errfunc)(const char *, int), KDX_GLOB_RESULT *pglob);
void KDX_glob_free(KDX_GLOB_RESULT *pglob);
// 1 ascending, -1 descending; returns 0, or 1 (refused) for other values.
int KDX_glob_set_sort(int dir);
void KDX_glob_report_errors(int flag);

// qsort order of path names: elements are pointers to text, compared byte by
// byte (strcmp); a null pointer sorts first.
int compare_path_names(const void *a, const void *b);

// Finding programs and support files at run time.
//
// The executable search path (PATH) is scanned once per process into a
// shared program list; lookups answer from it.  Every list returned here is
// a new THD_STRING_LIST of copies (destroy it with THD_destroy_string_list),
// never empty: an empty result is null.
#pragma once

#include <string>

#include "runtime/file_name_lists.h"

typedef THD_STRING_LIST THD_name_array;

// Full names of the files in the extra directories and then in the PATH
// directories (each directory once, by device and inode); with exec_only
// only executables whose name holds neither ".so" nor ".la".
THD_STRING_LIST *THD_getpathprogs(THD_STRING_LIST *elist, char exec_only);
// The shared program list (built on first use; never destroy it).
THD_STRING_LIST *THD_cached_path_programs(void);
// Makes the next lookup scan PATH again (after the program changed it);
// names returned by earlier lookups stay valid.
void THD_forget_path_programs(void);
// The first program on the search path whose trailing name equals that of
// ename; the result points into the shared list (do not free), or null.
char *THD_find_executable(const char *ename);
// The directory of the viewer program "ornu" (new string), or null.
char *THD_find_bin_dir(char withslash);
// The bin directory's "funstuff" directory when it exists (new string).
char *THD_funstuff_dir(char withslash);
// The first directory of path (colon or blank separated; null: PATH) that
// holds the regular file fname; new string or null.
char *THD_find_regular_file(const char *fname, const char *path);
// A support file searched for as given, in altpath, in the plug-in and
// atlas path variables, the data directory and the bin directory; one of
// five rotating static buffers, "" when not found.
char *find_ornu_file(const char *fname, int niname, const char *altpath);
// Regular files of a directory (executables only with exec_only).
THD_STRING_LIST *THD_get_all_files(const char *dname, char exec_only);
// The bin directory (that of the program "ornu") with its final slash, or
// "" when it is not on the search path; no message.
std::string THD_bin_dir_or_empty(void);

// The package's programs, README files and datasets in its bin directory.
// Program and support-file lookup itself is the runtime's
// (runtime/program_lookup.h).  Every list returned here is a new
// THD_STRING_LIST of copies (destroy it with THD_destroy_string_list),
// never empty: an empty result is null.
#pragma once

#include "runtime/program_lookup.h"

// The README file best matching word (new string), or null.
char *find_readme_file(const char *word);
// Programs, README files and datasets of the bin directory, sorted.
THD_STRING_LIST *THD_get_all_ornu_executables(void);
THD_STRING_LIST *THD_get_all_ornu_readmes(void);
THD_STRING_LIST *THD_get_all_ornu_dsets(void);
// Prints one of those lists (kind 0 programs, 1 README files, 2 datasets)
// on standard output; returns the number of lines.
int print_ornu_file_list(int kind, int withpath, int withnum);
int print_ornu_programs(int withpath, int withnum);
int print_ornu_readmes(int withpath, int withnum);
int print_ornu_datasets(int withpath, int withnum);

// README paths ranked against the word (null when no word or no README).
char **approx_str_sort_readmes(char *str, int *N_r);

// Helpers shared by the files of the dataset disk code (not a public API).
#pragma once

#include "runtime/dataset_names.h"

#include <cstddef>
#include <string>

// Creates a new file beside `final` (same directory) exclusively with mode
// 0600 and returns its descriptor, or -1 with errno set; tmp gets its name.
// It is registered for removal if a fatal signal ends the program.
int thd_create_temp_beside(const std::string &final_name, std::string &tmp);
// Gives tmp the usual permissions (0666 less the umask) and renames it to
// final; false (tmp removed) on failure.
bool thd_commit_temp(const std::string &tmp, const std::string &final_name);
// Removes an uncommitted tmp (and its registration for removal on a fatal
// signal).
void thd_discard_temp(const std::string &tmp);

struct THD_DATABLOCK;

// Applies labels, keywords, statistics and curves of the header to dblk
// (the datablock reader and the dataset-level attribute step share it).
void THD_dblk_apply_subbrick_atr(THD_DATABLOCK *dblk, bool use_statsym);

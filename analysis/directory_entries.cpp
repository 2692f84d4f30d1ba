/*
 * Keeps matching names in the unsorted order readdir gives them; an empty `start` matches every
 * entry, "." and ".." included.
 */
#include "analysis/directory_entries.h"

#include <dirent.h>

#include <cstring>

std::vector<std::string> THD_dir_entries_starting(const std::string &dir, const std::string &start, bool *readable) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (readable != nullptr) *readable = d != nullptr;
  if (d == nullptr) return names;
  while (struct dirent *e = readdir(d))
    if (strncmp(e->d_name, start.c_str(), start.size()) == 0) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

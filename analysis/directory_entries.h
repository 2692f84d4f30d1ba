// Names in one directory that start with a given text (the files a writer
// made under a temporary stem).
#pragma once

#include <string>
#include <vector>

// The entry names (without the directory) of `dir` starting with `start`;
// empty when the directory cannot be read (*readable, when given, says so).
std::vector<std::string> THD_dir_entries_starting(const std::string &dir, const std::string &start,
                                                  bool *readable = nullptr);

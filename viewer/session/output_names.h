// Names of the files the viewer writes: file-name components made from
// labels, the next free numbered name, and the rule that an existing file
// is replaced only when the user allows it (-overwrite or
// ORNU_DECONFLICT=OVERWRITE).
#pragma once

#include <string>

// text with every character other than letters, digits, '_', '-' and '.'
// replaced by '_', and without a leading '.' (so never a path separator
// or a hidden name); "unnamed" for null or empty text.
std::string PLIV_safe_name_component(const char *text);
// The first free name prefix + NNNNN + suffix (NNNNN from start up, five
// digits at least); "" when 100000 names are taken.
std::string PLIV_next_free_name(const std::string &prefix, const std::string &suffix, int start = 0);
// True when a file may be written at path: it does not exist, or the
// overwrite rule allows replacing it.  Otherwise false after "Error
// <caller>: Output file <path> exists; not replaced." on standard error.
bool PLIV_may_write_output(const std::string &path, const char *caller);

// Whole-file reads for readers that take their input in one piece.
//
// Only regular files are read this way: a directory cannot be read at all,
// and a device such as /dev/zero, a FIFO or a socket may never end, so each
// is refused with the reason.  A file larger than the cap is refused too,
// and so is one that grows past it while it is read.
//
//   std::string text, why;
//   if (!ORNU_read_whole_file(name, text, why)) ERROR_message("%s %s", name, why.c_str());
#pragma once

#include <cstddef>
#include <string>

// The largest file read by default (2 GiB: beyond every mesh and table
// this system reads; counts inside the readers are ints).
inline constexpr size_t kOrnuWholeFileMax = size_t(1) << 31;

// Empty when name is a regular file that can be opened for reading (links
// followed); otherwise a short phrase that completes "FILE ...": "does not
// exist", "is a directory, not a file", "is a device, not a regular file",
// "is a FIFO or socket, not a regular file", "cannot be opened: <reason>".
std::string ORNU_regular_file_problem(const char *name);
// The phrase of a name that exists (links followed) as something other than
// a regular file, such as a FIFO whose open would wait for a writer; empty
// for a regular file and for a name where nothing is.
std::string ORNU_non_regular_file_problem(const char *name);
// As ORNU_non_regular_file_problem, and "is larger than N bytes" for a
// regular file of more than max_bytes: a reader refuses it before reading
// (a huge sparse file would hold the reader for as long as it lasts).
std::string ORNU_file_read_problem(const char *name, size_t max_bytes = kOrnuWholeFileMax);

// Reads every byte of the regular file name into text.  True on success;
// false, text empty, with why set to a phrase as above (or "is larger than
// N bytes", "could not be read: <reason>").  The type is checked on the
// opened file itself, so a name swapped between check and read is caught.
bool ORNU_read_whole_file(const char *name, std::string &text, std::string &why, size_t max_bytes = kOrnuWholeFileMax);

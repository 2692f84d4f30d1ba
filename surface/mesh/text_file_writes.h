// Whole-file writes of text outputs that never leave a half-written file
// under the final name: the text goes to a private temporary beside the
// target (mode 0600, exclusive creation), which is then renamed into place.
//
//   if (!PLIV_write_text_file_whole("lh.byu", text, FuncName)) ... reported ...
#pragma once

#include <cstdio>
#include <string>

// Writes text to path through a temporary in path's directory and renames
// it over path.  The caller checks the overwrite rule first.  The final
// file gets mode 0644 (less the umask's bits).  False after "Error %s:
// Failed in opening %s for writing." (routine is the caller's name) or a
// message naming the file when writing or renaming fails; the temporary is
// removed then.  With `headed` false the open failure is printed bare,
// "Failed in opening %s for writing." (the surface list writer's form).
// `open_failed`, when given, reports a failed open in the caller's own words
// instead.
bool PLIV_write_text_file_whole(const char *path, const std::string &text, const char *routine, bool headed = true,
                                void (*open_failed)(const char *path) = nullptr);

// True when name exists in any form, a dangling link included: such a name
// is replaced only when overwriting is allowed.
bool PLIV_output_name_taken(const char *name);

// Closes fp, a stream opened with open_memstream(text, len), and writes the
// text it holds to path as PLIV_write_text_file_whole does; frees the text.
// False after a message naming the file.
bool PLIV_write_memstream_whole(FILE *fp, char **text, size_t *len, const char *path, const char *routine,
                                void (*open_failed)(const char *path) = nullptr);

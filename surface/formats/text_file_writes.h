// Whole-file writes of text outputs that never leave a half-written file
// under the final name: the text goes to a private temporary beside the
// target (mode 0600, exclusive creation), which is then renamed into place.
//
//   if (!PLIV_write_text_file_whole("lh.byu", text, FuncName)) ... reported ...
#pragma once

#include <string>

// Writes text to path through a temporary in path's directory and renames
// it over path.  The caller checks the overwrite rule first.  The final
// file gets mode 0644 (less the umask's bits).  False after "Error %s:
// Failed in opening %s for writing." (routine is the caller's name) or a
// message naming the file when writing or renaming fails; the temporary is
// removed then.
bool PLIV_write_text_file_whole(const char *path, const std::string &text, const char *routine);

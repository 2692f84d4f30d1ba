#pragma once
// File-name extensions (exact, case-sensitive tests at the end of a name),
// existence by opening, and search along a colon-separated path.

// 1 when name ends with ext (an empty ext is always found).
int PLIV_isExtension(const char* N_name, const char* ext);
// Cuts ext off the end of name in place when it ends with it; returns name.
char* PLIV_CropExtension(char* N_name, const char* ext);
// New text: name without ext (Remove) or with ext added when it does not
// already have it.  A name equal to ext counts as one without it.
char* PLIV_Extension(const char* N_name, const char* ext, int Remove);
// New text name + "." + ext, with one "." at the end of name and one at the
// start of ext dropped; null when both are null.
char* PLIV_append_extension(const char* nameorig, const char* ext);
// 1 when the file exists and this process may read it (tested without
// opening it, so a FIFO without a writer does not block).
int PLIV_filexists(const char* f_name);
// 1 when *fname exists as given or in a directory of search_path (then
// *fname, an allocated text, is replaced by the path found); 2 when only a
// compressed copy (name + ".gz") was found; 0 otherwise.  Without a search
// path the package's directories are searched.
int PLIV_search_file(char** fname, const char* search_path);

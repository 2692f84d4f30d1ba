// Names of header-format volume datasets: the prefix and the view
// ("+orig", "+acpc", "+tlrc") of a name, and which views exist on disk.
// An existence set is a bit set: 1 "+orig", 2 "+acpc", 4 "+tlrc".
#pragma once

// The directory path and prefix of name (joined after dir with one "/"
// when dir is given) as a new text the caller frees.  When given, view
// (at least six characters) receives the view or "", and *exists the set
// of views found on disk.  Null for a null name or, after the logged error
// "... not a proper dset name!", for a header name that is not safe.
char *PLIV_OrnuPrefix(const char *name, char *view, const char *dir, int *exists);
// Writes the view of name (after dropping ".HEAD", ".BRIK" and a last
// ".") or "" into view; false for a null name or buffer.
bool PLIV_OrnuView(const char *name, char *view);
// True when the header file of name in the view vw can be opened.
bool PLIV_OrnuExists(const char *name, const char *vw);
// True when the existence set holds the bit of the view vw.
bool PLIV_OrnuExistsView(int exists, const char *vw);

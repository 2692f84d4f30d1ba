#pragma once
// Append-and-replace string builders of the surface library.  Each join
// makes a new heap text (release it with free) and releases the inputs the
// caller names, so the usual call assigns the result back:
//   s = PLIV_append_replace_string(s, piece, "/", 1);
// whichTofree: 0 nothing, 1 s1, 2 s2, 3 both; any other code releases
// nothing (with a message).

// s1 + Spc + s2; null when s1 and s2 are both null (or the allocation
// fails; nothing is released then).  With cleanstart non-zero no separator
// is put in front of a null or empty s1.
char* PLIV_append_replace_string_eng(char* s1, char* s2, const char* Spc, int whichTofree, int cleanstart);
// The join without a leading separator (cleanstart 1).
char* PLIV_append_replace_string_skipsep(char* s1, char* s2, const char* Spc, int whichTofree);
// Releases old (when not null) and returns a copy of nw (null for null).
char* PLIV_replace_string(char* old, const char* nw);
// s1 joined with num formatted by form (tp 1, 2: as an int toward zero;
// 3, 4: as a double; other: "NUM_FORMAT_ERROR").  Null for a null form or a
// release code of 2 or more (which only s1 can be).
char* PLIV_append_replace_num(char* s1, const char* form, double num, int tp, int whichTofree);

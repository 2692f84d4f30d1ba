#pragma once
// Single fields of composite strings ("a;b;c;", every field followed by a
// separator): read, find, set or append, and cut out.

// New text of field ii (empty fields skipped), or null.
char* PLIV_Get_Sub_String(const char* cs, const char* sep, int ii);
// Index of the first field equal to ss (empty fields skipped), or -1.
int PLIV_Find_Sub_String(const char* cs, const char* sep, const char* ss);
// Sets field ii (empty fields counted; the string grows with empty fields
// when ii is past its end) and replaces *cs with the rebuilt string; a
// null *cs becomes a copy of str for ii 0.  1 on success, 0 on error.
int PLIV_Set_Sub_String(char** cs, const char* sep, int ii, const char* str);
// Removes the first occurrence of strn and the separator text that follows
// it (in place): 1 removed, -1 not found, 0 for a null argument.
int PLIV_Remove_Sub_String(char* cs, const char* sep, const char* strn);

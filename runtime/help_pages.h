#pragma once
// Reference-manual pages made from a program's help output: a title, a
// link to the classic help page, an anchor label and bold name for each
// option, underlines demoted to "^", then the markup rewritten for the
// reference-manual form.

// The page for prog (new heap text, free it), or null.
char* sphinxize_prog_help(char* prog, int verb);
// The page from a given help text (null: run the program for it); a given
// text gets its underlines demoted in place and stays the caller's.
char* sphinxize_prog_shelp(char* prog, char* oh, int verb);
// Demotes every underline line of s to "^" in place; 0 for null or "".
int PLIV_Demote_Underlining(char* s);
// Number of underline characters when the line at sh is an underline
// (one of "#*-=" repeated, blanks around), else 0.
int PLIV_Underline_Count(const char* sh, char* ulc, int* nread);

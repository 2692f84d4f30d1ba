#pragma once
// Character escaping and replacement, insertion into a growing heap text,
// bounded appending and printing, text summaries, and the test of whether
// an option word stands where a help text introduces an option.

#include <cstdio>

// New text (caller frees) with every character of s1 found in ca preceded
// by es; null when any argument is null.
char* PLIV_EscapeChars(const char* s1, const char* ca, const char* es);
// New text with every character of s1 found in ca replaced by es.
char* PLIV_ReplaceChars(const char* s1, const char* ca, const char* es);
// Inserts ins at pos of *s (allocated size *nalloc + 1), growing it in
// steps of 500; returns the (maybe moved) text, also stored in *s.
char* PLIV_Insert_String(char** s, char* pos, const char* ins, int* nalloc);
// prefix, at most n characters of s (to its first newline unless whole),
// suffix, to fp (stdout when null).
void PLIV_print_string_head(const char* s, const char* prefix, const char* suffix, int n, int whole, FILE* fp);
// Appends src to dst keeping at most max characters; returns dst.
char* PLIV_strncat(char* dst, const char* src, int max);
// s whole, or its beginning, " ... " and its end in lmax characters
// (10 rotating static buffers).
char* summarize_string(const char* s, int lmax);
// Position of the first occurrence of opt in l that begins a help line
// (after blanks, or after blanks and an opening bracket of bracketers);
// *nb gets its distance from the line start, -1 when none.
char* line_begins_with(const char* l, const char* opt, int* nb, const char* term, const char* bracketers,
                       int mintoend);

#pragma once
// Labels cut, padded or set to a width; the field between a pair of quote
// or bracket characters; and a quoted expression the shell split over
// several arguments gathered back into one text.  Every text returned is a
// new heap text the caller frees.

// buf when at most n long, else its first n-3 characters and "..."; null
// (after a message) for n below 5.
char* PLIV_truncate_string(const char* buf, int n);
// Exactly n characters: buf filled with cp at its end (add2end) or at its
// start (right-aligned), cut to its first (last) n when longer.
char* PLIV_pad_string(const char* buf, char cp, int n, int add2end);
// Exactly n characters: cut with "..." or filled with cp at the end.
char* PLIV_set_string_length(const char* buf, char cp, int n);
// The field between the opening q1 (0: the first non-blank character) and
// the closing q2 (0: the same character), skipping quoted stretches; with
// deblank the ends move inward over white space (written into s); with
// withquotes the two ends are part of the field.  *is_closed is 1 when both
// ends were found.  eop (or null) bounds the scan.  Null for an empty field.
char* PLIV_copy_quoted(char* s, char* eop, char q1, char q2, int deblank, int withquotes, int* is_closed);
// Gathers argv[*kar ...] from an argument beginning with opq to one ending
// with cloq, joined by blanks; *kar moves to the closing argument.  With
// clear the gathered arguments before it are emptied.  Null when none opens
// at *kar or nothing closes it.
char* args_in_quotes(char** argv, int* kar, int N, const char* opq, const char* cloq, int clear);
// args_in_quotes with "<" "/>", then "'<" "/>'", then "\"<" "/>\"".
char* PLIV_args_in_zarl_quotes(char** argv, int* kar, int N, int clear);
// args_in_quotes with "'" "'", then "\"" "\"".
char* PLIV_args_in_plain_quotes(char** argv, int* kar, int N, int clear);

// Answers read from standard input (a terminal, a pipe or a file) after the
// caller has asked a question.  The *_Stream forms read from a given stream
// and are what the standard-input forms run.
#pragma once

#include <cstdio>

// The first character of an answer line: white space (or an empty line, or
// the end of input) gives `def`; with case_sensitive 0 capitals become
// small letters; a character not in `allowed` (when given) prints
// "\abad input, try again: " on standard output and asks again.
int PLIV_ReadCharStdin(char def, int case_sensitive, const char *allowed);
int PLIV_ReadCharStream(FILE *in, char def, int case_sensitive, const char *allowed);

// Up to `nv` numbers of one line (blanks, tabs and commas separate them)
// into fv: the count read (a warning when fewer than nv), 0 for an empty
// line, -1 after a message for a line over 999 characters or input ending
// before a line end (its messages name PLIV_ReadNumStdin).  The
// standard-input form flushes standard input first.
int PLIV_ReadNumStdin(float *fv, int nv);
int PLIV_ReadNumStream(FILE *in, float *fv, int nv);

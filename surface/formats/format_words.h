// Surface-dataset format words on the command line: "-o_gii", "-i_zarl",
// or a bare format word such as "zarl".
#pragma once

// Recognises an I/O format word.  An argument starting "-o_" (either case
// of the o) is an output word (*direction +1), "-i_" an input word (-1),
// anything else is taken whole (0).  The rest, in lower case, is converted
// to a surface-dataset format code; when that is a real format (neither -1
// nor 0) and *format already holds a non-zero code, a warning says the
// output type was already given and the new code replaces it.  The
// direction is written when asked for; the code is written, and the result
// is true, only when format is given and the code is a real format.
bool PLIV_isIOFormatFromArg(const char *arg, int *format, int *direction);
// True, with *format written, only for an output ("-o_") word naming a
// format; otherwise false and *format untouched.
bool PLIV_isOutputFormatFromArg(const char *arg, int *format);
// The same for input ("-i_") words.
bool PLIV_isInputFormatFromArg(const char *arg, int *format);
// The same for any word, with or without a prefix.
bool PLIV_isFormatFromArg(const char *arg, int *format);

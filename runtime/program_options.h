// Option suggestions for a mistyped option, option listings and the
// per-user cache of program help texts.
//
// A program's help is captured by running it directly with the argument
// vector {program, "-help"} and empty standard input, its output read
// through a pipe: no shell is involved, so a program path with blanks or
// quotes works and nothing in the name is interpreted.
#pragma once

#include "runtime/text_match_types.h"

// Help lines ranked against str; textgiven means prog is the help text.
char** approx_str_sort_phelp(const char* prog, int textgiven, int* N_ws, const char* str,
                             unsigned char ci, float** sorted_score, STR_DIFF_WEIGHTS* Dw,
                             STR_DIFF** Dout, int verb, char join_breaks);

// The option lines of the help, packed at the front, null slots after
// them; *N_ws receives the number of help lines.
char** approx_str_sort_all_popts(const char* prog, int textgiven, int* N_ws, unsigned char ci,
                                 float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Dout,
                                 int uniq, int verb, char join_breaks);

// Prints on standard error the closest lines of the program's help for an
// unknown option (ORNU_NO_OPTION_HINT in the environment turns it off).
void suggest_best_prog_option(const char* prog, const char* str);

// Every option of the program, one "   %s" line each, on standard output.
void print_prog_options(const char* prog);

// The cached help file of a program in the per-user help directory,
// written when missing (or when recreate is set); a static buffer, empty
// on failure.
char* get_updated_help_file(int recreate, unsigned char verb, const char* progname, int shtp);

// Program option lists: the compiled-in table of every package program's
// option words, the generator that writes that table's source text, the
// finder of the help line that describes an option, and shell-completion
// commands for tcsh, bash and zsh.
#pragma once

#include <cstdio>

// One record of the option table: the program's trailing name, each option
// word followed by "; ", and the number of words.
struct PROG_OPTS {
  const char* program;
  const char* options;
  int N_options;
};

// The compiled-in table (poptslist, ended by a record of nulls and 0) is
// runtime/program_option_table.h, included by program_option_lists.cpp.

// The number of programs whose table record lists opt followed by ';'
// ("ALL": every package program); a program without a record counts 0.
int program_supports(const char* prog, const char* opt, const char* oval, int verb);

// 1 or 0; -1 when there is no record for the program, -2 for null args.
int progopt_table_has_option(const char* prog, const char* opt);

// Writes the source text of the table (fout null: standard output) for all
// package programs or, with prog, for that one program appended to the
// existing table.  0 on success, 1 when no program list could be made.
int progopt_C_array(FILE* fout, int verb, const char* prog, int append);
// The same for the listed programs alone (paths or names on the path): the
// whole table, no append.  The option table writer makes the compiled-in
// table with it from the built programs.  0, or 1 when the list is empty.
int progopt_C_array_of(FILE* fout, int verb, const char* const* progs, int nprogs);

// The table line "{ "prog", "opts", n}" of a record, or of option words
// (split at '/'); new text (caller frees) or null.
char* progopt_record_line(PROG_OPTS po);
char* progopt_options_line(const char* prog, char** ws, int N_ws);

// The first place where the help text begins a line with opt (*nb: the
// characters before it on its line), or null; a second such line is
// reported as a warning with its context.
char* find_popt(char* sh, const char* opt, int* nb);

// One completion command (new text, caller frees) for shell code 0 tcsh,
// 1 bash, 2 zsh (others: tcsh), or null.  For zsh the words' '=', '>' and
// '|' are blanked in the caller's array.
char* build_completion_line(const char* prog, char** ws, int N_ws, int shtp);

// Writes the completion commands of prog into ofile (null: standard
// output); a negative shell code writes all three, as ofile (tcsh),
// ofile.bash and ofile.zsh.  Always 0 (failures are reported).
int prog_complete_to_file(const char* prog, const char* ofile, int shtp);

#pragma once
// Least forms of routines that belong to subsystems not built yet (the
// network port registry, program-help viewers, bounded search).  They are
// weak definitions: the full routines of their own subsystem replace them
// at link time once those are built and linked into a program.

// port registry
int set_port_offset(int off);
int get_port_offset(void);
int set_port_bloc(int bloc);
int max_port_bloc(void);
int get_num_ports(void);
int set_pif_string(const char* str);
const char* port_options_help(void);

// program help: the network layer's routines (weak references, null while
// that layer is not linked) and their callers here, which fall back to
// least forms
void view_prog_help(const char* prog) __attribute__((weak));
void web_prog_help(const char* prog, int kind) __attribute__((weak));
char* web_prog_help_link(const char* prog, int kind) __attribute__((weak));
void ORNU_view_prog_help(const char* prog);
void ORNU_web_prog_help(const char* prog, int kind);
char* ORNU_web_prog_help_link(const char* prog, int kind);
int exit_cleanup_hook(void);

// surface file reading: the whole file into a new text (free it); returns
// the bytes read, 0 (and no text) on failure
int PLIV_suck_file(const char* fname, char** text);

// a program's help output for a help form (new text), or null; the program
// is run directly with an argument vector, never through a shell
char* phelp(const char* prog, int targ, int verb) __attribute__((weak));
char* ORNU_phelp(const char* prog, int targ, int verb);
// position of the help line that introduces opt, or null; *nb as for
// line_begins_with
char* find_popt(char* sh, const char* opt, int* nb) __attribute__((weak));
char* ORNU_find_popt(char* sh, const char* opt, int* nb);

// first occurrence of pattern in text, both looked at up to n characters
char* bounded_strstr(const char* text, const char* pattern, int n);

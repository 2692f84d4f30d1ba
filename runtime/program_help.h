// Program help texts: a package program run with its help option (chosen
// from the compiled-in option table), its output captured and formatted
// for plain or reference-manual use.
//
// The program runs with the argument vector {program, option}, standard
// input from /dev/null, both output streams into a private temporary file
// (mkstemp, mode 0600) that is removed after reading: nothing passes
// through a shell.  A program that does not finish within 30 seconds is
// stopped.
#pragma once

// Styles: 1 raw, 2 plain, 3 reference-manual markup, 4 reference-manual
// page, 5 raw.  Chooses the help option for the style and creates the
// empty private output file.  cmd (at least 500 bytes) receives the help
// option to pass to the program, tout (at least 128 bytes) the output
// file's name; the caller removes that file.  1 on success, else 0 (both
// buffers empty).
int phelp_cmd(const char* prog, int style, char* cmd, char* tout, int verb);

// The program's help text, formatted for the style (new text, caller
// frees), or null when the program cannot be run or prints nothing.
char* phelp(const char* prog, int style, int verb);

// Formats *sh for the style; returns the text that *sh holds afterwards
// (owned by the caller), or null for null arguments.
char* sphelp(const char* prog, char** sh, int style, int verb);

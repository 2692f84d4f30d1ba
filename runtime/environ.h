#pragma once
// Resource files and environment lookups.  The user's resource file
// (~/.ornurc, else ~/ORNU.ornurc) and the file named by ORNU_SYSTEM_ORNURC
// are loaded into the process environment on the first lookup; values that
// are already set win unless ORNU_ENVIRON_RESET is yes.

// Reads a whole file into a new NUL-terminated text (caller frees with
// free); null on any failure.  FIFOs are read to their end.
char* ORNU_suck_file(const char* fname);
char* ORNU_suck_fifo(const char* fname);
// Bytes read by the last ORNU_suck_file / ORNU_suck_fifo (0 after failure).
int ORNU_suck_file_len(void);
// The whole file into *text (new text, caller frees); returns the bytes
// read, or 0 with *text untouched on any failure.
int PLIV_suck_file(const char* fname, char** text);

// Loads one resource file into the environment (null: the user's file);
// returns the number of settings used.
int ORNU_process_environ(const char* fname);
void ORNU_mark_environ_done(void);
void ORNU_unmark_environ_done(void);
int ORNU_environ_done(void);

// Loads the resource files if that has not been done yet.
void ORNU_environ_load_once(void);


// Value of a variable (owned by the environment) or null.
char* my_getenv(const char* name);
// 1 when the value begins with Y/y (N/n for ORNU_noenv), else 0.
int ORNU_yesenv(const char* name);
int ORNU_noenv(const char* name);
// Leading number of the value, times 1024, 1024^2 or 1024^3 for a following
// K, M or G (either case); 0 when unset or not a number.
double ORNU_numenv(const char* name);
// Leading number of the value (no suffixes); dflt when unset or not a number.
double ORNU_numenv_def(const char* name, double dflt);
// Sets a variable from "NAME VALUE" or "NAME=VALUE"; 0 on success, -1 on
// bad input.  Setting ORNU_DEBUG also sets the trace level.
int ORNU_setenv(const char* str);

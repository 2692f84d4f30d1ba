#pragma once
// Message printers: every user-facing message of the suite goes through one
// of these five printf-style routines, which add the fixed prefix
// ("++ ", " + ", "*+ WARNING: ", "** ERROR: ", "** FATAL ERROR: "), the user
// prefix of ORNU_MESSAGE_PREFIX followed by "::", a final newline, and for
// warnings and errors reverse video of the prefix unless
// ORNU_MESSAGE_COLORIZE begins with N or n.  Messages go to stderr, or into
// the capture string when capture is on.

#include <cstdarg>

#if defined(__GNUC__)
#define ORNU_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ORNU_PRINTF(a, b)
#endif

void INFO_message(const char* fmt, ...) ORNU_PRINTF(1, 2);
void ININFO_message(const char* fmt, ...) ORNU_PRINTF(1, 2);
void WARNING_message(const char* fmt, ...) ORNU_PRINTF(1, 2);
void ERROR_message(const char* fmt, ...) ORNU_PRINTF(1, 2);
// Prints the message and "** Program compile date = ...", then exit(1).
[[noreturn]] void ERROR_exit(const char* fmt, ...) ORNU_PRINTF(1, 2);
// The one stop a library routine may make, and only where its contract says
// it ends the program (memory exhausted, a broken internal invariant):
// prints "** FATAL ERROR: <routine>: <message>", the routine trace and exits
// with status 1.  Bad user input is never a reason to call it.
[[noreturn]] void ORNU_fatal_stop(const char* routine, const char* fmt, ...) ORNU_PRINTF(2, 3);
// The same stop naming the place of the failed check: "** FATAL ERROR: ...",
// then "in file: FILE at line LINE", the routine trace and exit status 1.
[[noreturn]] void ORNU_fatal_stop_at(const char* file, int line, const char* fmt, ...) ORNU_PRINTF(3, 4);

// Non-zero turns capture on; zero turns it off and discards the string.
void set_message_capture(int on);
// The captured text (owned here; null when nothing was captured).
const char* get_captured_messages(void);
// Names a file that warnings and errors are also copied to (null: none).
void set_message_error_file(const char* name);

// Appends the formatted text to sss (an owned malloc'd string or null) and
// returns the string that replaces it; the caller must use the result in
// place of sss.  An empty result returns sss unchanged.
char* THD_zzprintf(char* sss, const char* fmt, ...) ORNU_PRINTF(2, 3);

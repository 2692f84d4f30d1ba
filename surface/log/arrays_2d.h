// Two-dimensional arrays of the surface library (one block of row pointers,
// one zero-filled block per row, so a row can be handed on by its pointer)
// and the two fatal reports some surface routines give when memory runs out
// or they give up.
#pragma once

// A rows x cols array of elements of `size_code` bytes (1 char, 2 short,
// 4 float or 32-bit int, 8 double), every element zero; the caller casts it
// (char**, short**, int**/float**, double**) and keeps rows for
// PLIV_free2D.  Null on bad counts (rows < 1 or cols < 0), an unsupported
// code or when memory runs out (nothing is left allocated then).
void *PLIV_allocate2D(int rows, int cols, int size_code);
// Releases the set rows among the first `rows`, then the row pointers.
// Null does nothing.
void PLIV_free2D(void *array, int rows);
// Stops the program through the one fatal helper ("** FATAL ERROR: ORIGIN:
// Error in memory allocation", the routine stack, status 1).
[[noreturn]] void PLIV_alloc_problem(const char *origin);
// With exit_flag 1 stops the program through the one fatal helper with the
// message; otherwise prints the error report on standard error and returns.
void PLIV_error_message(const char *origin, const char *message, int exit_flag);
// Retired: prints that it is no longer in use.
void PLIV_ShowMemTrace(void);
// Does nothing and returns true.
bool PLIV_NoOpTrue(void);

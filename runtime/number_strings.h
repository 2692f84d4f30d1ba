#pragma once
// Lists of numbers as users type them ("[1, 2, 3]", "(4;5)", "1e-3 2",
// "R 10 20"): every character that cannot belong to a number becomes a
// blank (and trailing ones end the text), then the numbers are read with
// strtod.  Side letters: codes 0 none, 2 left (l/L), 3 right (r/R).
// Unit codes: 0 none or unknown, 1 "mm", 2 "p", 3 "q", 4 "%".

// 1 when text holds exactly N numbers (cleaned in place); 1 for null.  An
// "e" is not kept here, so 1e5 counts as two numbers.
int PLIV_CleanNumString(char* s, int N);
// As PLIV_CleanNumString, accepting a leading or trailing side letter; the
// text is rewritten as the upper-case letter followed by the cleaned numbers.
int PLIV_CleanNumStringSide(char* s, int N);
// PLIV_CleanNumString on a copy: s is not changed.
int PLIV_isNumString(const char* s, int N);
// Reads the numbers of s (cleaned in place, exponents kept) into vv: float
// values for prec 1, double for prec 2 or more; at most N are stored.
// Returns how many were found (maybe more than N), 0 for null s or prec
// below 1, -1 after a message when the text makes the reader run away.
int PLIV_StringToNum(char* s, void* vv, int N, int prec);
// As PLIV_StringToNum after a side letter (and an optional v'...' quoting)
// is taken off; *Side gets the side code.
int PLIV_StringToNumSide(char* s, void* vv, int N, int prec, int* Side);
// Unit code of the text after the last number; with cut non-zero the unit
// text is cut off in place.
int PLIV_NumStringUnits(char* s, int cut);
// strtod with a verdict: 0 for null arguments, nothing converted, or an
// error with a zero value; the value is stored whatever follows it.
int PLIV_strtod(const char* n1, double* valp);
// True when each of the n values of v is a finite number.  The readers
// above give a number beyond the float range (41 digits, "1e39") as an
// infinity: whatever takes typed values refuses those with this test.
bool PLIV_finite_numbers(const float* v, int n);
// A typed number as an int, truncated toward zero: false (out untouched)
// for a value that is not finite or whose whole part lies outside the int
// range, so that no such value reaches a conversion.
bool PLIV_typed_int(double v, int* out);

#pragma once
// Hexadecimal text to and from integers, and text arrays joined or printed.

#include <cstdio>

// The value of the first ndigits (1 to 8) hexadecimal digits of str; 0 for
// another ndigits, and 0 after a message at the first other character.
long r_hex_str_to_long(const char* str, int ndigits);
// value (low 32 bits) as upper-case hex of nbytes bytes (1 to 4; fewer
// without pad when the value needs fewer) into dest (2*nbytes+1 chars);
// returns the bytes written.
int r_ulong_to_hex_str(char* dest, unsigned long value, int nbytes, int pad);
// The present texts joined by sep (null: " "); new text, or null.
char* r_join_str_array(char** strs, int nstr, const char* sep);
// Prints title, then strs[start..end] (clamped) separated by sep; 0 when
// printed, 1 otherwise.
int r_print_str_range(FILE* fp, const char* title, int nstr, char** strs, int start, int end, const char* sep,
                      int newline);

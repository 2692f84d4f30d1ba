#pragma once
// Numbers, sizes and elapsed times written as people read them, small
// string tests and replacements, and the dormant clock-time log.
// Routines that return static text use rotating buffers; copy the text
// before the ring comes round.

#include <cstdint>

// Compact float text ("3", "0.5", "1.500000e-07") into buf (32+ chars).
void format_float_compact(char* buf, float v);
char* format_float_compact_static(float v);              // one buffer
char* format_float_compact_width(int w, float v);        // 10 buffers
char* commaized_integer_string(int64_t n);               // 9 buffers: 1,234,567
char* approximate_number_string(double x);               // 9 buffers: 1.5 million
char* elapsed_time_string(int ms);                       // one buffer: " 1s 500ms"
// Mode 1 "%f", 2 "%g", 3 rounded, 4 floor, 5 ceiling, 6 the user's format,
// which must hold exactly one conversion, floating (AEFGaefg) or integer
// (Xcdioux), with flags, digits and a precision only (no '*', no length
// modifier, no %n or %s); otherwise a message and "".  In mode 6 each
// backslash-n of the caller's format is replaced in place by a blank and a
// newline.  Any other mode: "%f".
char* format_value_by_mode(int mode, char* fmt, double x);

int text_is_number(const char* s);
int text_is_integer(const char* s);
// Case-insensitive (ASCII) search; pointer into s or null.
char* ORNU_strcasestr(const char* s, const char* p);
// strcmp that treats blank and '_' as '-'.
int strcmp_dash_equiv(const char* a, const char* b);
// Replaces every c by r in place; returns the count.
int string_replace_char(char* s, char c, char r);
// New text with every occurrence of p replaced by r (null r: removed);
// null when nothing was replaced or for bad input.  Caller frees.
char* string_replace_all(const char* s, const char* p, const char* r);

void set_clock_time_label(const char* lab);
// Appends "[date] label = elapsed" to ~/.ornu.clocktime.log when a label is set.
void log_clock_time(void);

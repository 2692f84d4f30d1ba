// Durations written as text, as the viewer driver's sleep action takes them.
#pragma once

// The duration in milliseconds of a text such as "250ms", "1.5 s", "2" or
// "100 milliseconds": the text's leading number (after leading blanks:
// optional sign, digits with an optional decimal point, optional exponent;
// 0 when there is none), in milliseconds when the text holds "ms" or
// "millisec" anywhere, in any letter case ("5 items" is 5), else in seconds
// ("5min" is 5000).  -1 for a null or empty text.  The caller's text is not
// changed.
double PLIV_ParseTime(const char *text);

// Durations written as text, as the viewer driver's sleep action takes them.
#pragma once

// The duration in milliseconds of a text such as "250ms", "1.5 s", "2" or
// "100 milliseconds": a number (leading blanks, optional sign, digits with
// an optional decimal point, optional exponent), then optional blanks and
// an optional unit, then optional blanks.  The unit, in any letter case, is
// milliseconds for "ms", "msec", "msecs", "millisec", "millisecs",
// "msecond(s)" and "millisecond(s)", seconds for "s", "sec", "secs",
// "second(s)" or no unit.  -1 for a null or empty text, a text without a
// leading number, or any other unit ("5min", "5 items"): a negative result
// is never a usable duration.  The caller's text is not changed.
double PLIV_ParseTime(const char *text);

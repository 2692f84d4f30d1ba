#pragma once
// Routines of higher layers that runtime modules still call (archived into
// the one core library).

// Provided by the atlas layer's text helpers (in place on writable texts):
// white space removed at both ends; one pair of enclosing quotes removed
// (q = 0: the quote of the first character).
char* deblank_str(char* s);
char* unquote_str(char* s, char q);
// 1 when s begins (ends) with the text; with trim, s is deblanked in place.
int begins_with(char* s, const char* prefix, int trim);
int ends_with(char* s, const char* suffix, int trim);

#pragma once
// Substring search that looks at no more than a given number of
// characters of either text.

// First place in text where pattern, cut to its first n characters,
// occurs within the first n characters of text; null when it does not
// occur or an argument is null or n is negative.  Neither text changes.
char* bounded_strstr(const char* text, const char* pattern, int n);

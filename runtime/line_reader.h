#pragma once
// The line reader: fgets that accepts files written with any of the usual
// line ends (LF, CR, CR LF, LF CR); each line comes back ending in "\n".

#include <cstdio>

// Reads one line into buf (size n).  Returns buf, or null at the end of the
// file, for bad arguments, and for a line too long for the buffer.  An
// over-long line is an error, not the end of the file: after a null result
// ornu_fgets_overlong() is 1 (and errno is EOVERFLOW) in that case only.
char* ornu_fgets(char* buf, int n, FILE* fp);
// 1 when the last ornu_fgets call failed because the line did not fit.
int ornu_fgets_overlong(void);
// Non-zero: behave exactly as the standard fgets.
void ornu_fgets_setskip(int skip);

// Errors that the pointer-input code prints without recording them in the
// message log: the error banner, then the text and a newline, on standard
// error.
#pragma once

// "--     Error <routine> (<file base name>:<line>):\n<text>\n".
void PLIV_PrintInputError(const char *routine, const char *file, int line, const char *text);

#define PLIV_INPUT_PRINT_ERR(text) PLIV_PrintInputError(FuncName, __FILE__, __LINE__, text)

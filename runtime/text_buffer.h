#pragma once
// Growing text buffer of the surface library.  Calling pattern:
//   PLIV_STRING* sb = PLIV_StringAppend(NULL, NULL);          // create
//   sb = PLIV_StringAppend(sb, "text");                       // append
//   sb = PLIV_StringAppend_va(sb, "%d items\n", n);           // formatted
//   sb = PLIV_StringAppend(sb, NULL);                         // close (trim)
//   char* s = sb->s; free(sb);  ... free(s);
// A null result (failed reallocation) means the text is lost.

typedef struct {
  int N_alloc;  // bytes allocated for s
  char* s;      // NUL-terminated text
} PLIV_STRING;

PLIV_STRING* PLIV_StringAppend(PLIV_STRING* SS, const char* newstring);
PLIV_STRING* PLIV_StringAppend_va(PLIV_STRING* SS, const char* newstring, ...)
    __attribute__((format(printf, 2, 3)));

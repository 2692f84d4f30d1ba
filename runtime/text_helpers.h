// Small text helpers used by the matching and suggestion code and by many
// callers elsewhere.  Most work in place on a writable text and return the
// pointer they were given, so calls can be chained.
#pragma once

// Removes white space at both ends, in place.  Null gives null.
char* deblank_str(char* s);

// Removes the characters ( ) * , : ; < > ? [ ] at both ends, in place.
char* trim_punct_str(char* s);

// deblank_str, then every remaining white-space byte becomes c.
char* replace_blanks(char* s, char c);

// deblank_str, then every run of white space becomes one c.
char* squeeze_blanks(char* s, char c);

// Every '/' and '\\' becomes c, in place.
char* replace_slashes(char* s, char c);

// Removes the first and last characters when they are quotes; q = 0 picks
// the quote from the first character (' or ").  In place.
char* unquote_str(char* s, char q);

// New copy (malloc) of the part between the first two double quotes; with
// one double quote a pointer just after it; with none the text itself.
char* between_quotes(char* s);

// 1 when s begins (ends) with the given prefix (suffix); with trim set the
// text is deblanked in place first.  0 when either is null.
int begins_with(char* s, const char* prefix, int trim);
int ends_with(char* s, const char* suffix, int trim);

// Index of the first non-null entry equal to s, or -1.
int find_str_in_array(char** arr, int n, const char* s);

// Frees every non-null entry (the slots are left as they are); returns null.
char** free_str_array_entries(char** arr, int n);

// A display form of a file name of at most lim characters (0 or less: 20,
// above 128: 128 with a warning).  The name itself when short enough, else
// one of five rotating static buffers.
char* TrimString(char* fname, int lim);

// "---" for -1, else "%3d"; one static buffer.
char* int3_str(int i);

// A record of texts; only its member release exists here.
struct TEXT_RECORD {
  char* t1;
  char* t2;
  int n;
  char** list;
  char* t3;
  char* t4;
  char* t5;
  char* t6;
};

// Releases the members of a TEXT_RECORD (not the record); returns null.
TEXT_RECORD* free_text_record_members(TEXT_RECORD* r);

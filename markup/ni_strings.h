// String helpers of the markup library: copies, name checks, the tokenizer
// of the header parser, and the entity quoting of attribute values.
#pragma once

// Start and end (exclusive) of a token; i = -1 when there is none.
typedef struct { int i, j; } NI_intpair;

// Copy at most n-1 characters and always NUL-terminate; null when n is 0 or
// dest is null.
char *NI_strncpy(char *dest, const char *src, int n);
int NI_strlen(const char *str);
char *NI_strdup(const char *str);            // NI allocation; null for null
char *NI_strdup_len(const char *str, int n);  // first n characters
int string_index(const char *targ, int nstr, char *const *str);
int NI_is_name(const char *str);
NI_intpair find_string(int nst, int nch, const char *ch);
char *quote_string(const char *str);  // new NI text with entities
char *quote_string_list(int num, char *const *str, char sep);
char *quote_int_list(int num, const int *val, char sep);
char *quote_float_list(int num, const float *val, char sep);
int unescape_inplace(char *str);
int NI_count_numbers(int nstr, char *const *str);
const char *NI_path_tail(const char *path, int k);

#pragma once
// String arrays (NI_str_array of the markup library) and composite strings:
// one text in which every item, the last included, is followed by a
// separator ("lh.smoothwm;rh.smoothwm;").  A separator argument is a set
// of characters; null or "" means ",".  Leading white space of a field is
// skipped; a field ends only at a separator character.

#include <cstdio>

#include "runtime/ni_lists.h"

// Fields of the text, empty fields kept; null for a null or empty text.
NI_str_array* PLIV_NI_decode_string_list(const char* ss, const char* sep);
// n copies of the strings (null strings become ""); null for n 0 or no list.
NI_str_array* PLIV_strings_2_NI_str_ar(char** ss, int n);
NI_str_array* PLIV_comp_str_2_NI_str_ar(const char* cs, const char* sep);
// Every entry followed by sep (a malloc'd text the caller frees).
char* PLIV_NI_str_ar_2_comp_str(NI_str_array* nisa, const char* sep);
// Copy of field i, empty fields skipped (caller frees); null when absent.
char* PLIV_NI_get_ith_string(const char* cs, const char* sep, int i);
// Index of the first field equal to str (empty fields skipped), or -1.
int PLIV_NI_find_in_cs_string(const char* cs, const char* sep, const char* str);
// Number of non-empty fields; -1 for a null or empty text.
int PLIV_NI_get_num_strings(const char* cs, const char* sep);
// Edits nisa by action: "a" append, "A" append if absent, "cK" set entry K
// (grows the array, K at most 10000), "r" remove the entry equal to s.
NI_str_array* PLIV_NI_str_array(NI_str_array* nisa, const char* s, const char* action);
int PLIV_NI_str_array_find(const char* targ, NI_str_array* nisa, int partial, int ci);
void PLIV_Show_NI_str_ar(NI_str_array* nisa, FILE* out);
// Releases the array and its entries; returns null.
NI_str_array* PLIV_free_NI_str_array(NI_str_array* nisa);

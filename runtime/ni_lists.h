// Counted arrays of texts and numbers, and the compact list texts used in
// markup attributes (runs "3@1.5", ranges "2..7", steps "0/1/3").
#pragma once

typedef struct { int num; char **str; } NI_str_array;
typedef struct { int num; int *ar; } NI_int_array;
typedef struct { int num; float *ar; } NI_float_array;

// Release an array with its texts (each part through NI_free); null ignored.
void NI_delete_str_array(NI_str_array *sar);
void NI_delete_int_array(NI_int_array *iar);
void NI_delete_float_array(NI_float_array *far);

// Tokens split at white space and at the separators (null or "": ",").
NI_str_array *NI_decode_string_list(const char *ss, const char *sep);
// Tokens ended by separators only (blanks kept inside and at the end).
NI_str_array *NI_decode_string_list_sepsonly(const char *ss, const char *sep);
// Index of the first entry equal to targ; -1 otherwise.
int NI_str_array_find(const char *targ, const NI_str_array *sar);

NI_float_array *NI_decode_float_list(const char *ss, const char *sep);
char *NI_encode_float_list(const NI_float_array *far, const char *sep);
NI_int_array *NI_decode_int_list(const char *ss, const char *sep);
char *NI_encode_int_list(const NI_int_array *iar, const char *sep);
NI_int_array *NI_scan_int_list(const char *ss);

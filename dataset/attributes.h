// Header attributes: the typed attribute list of a datablock (find, set,
// erase, copy, anonymize), the header file in text or markup form (read,
// write, print), the write switches, and searches over string lists.
#pragma once

#include <cstdio>
#include <cstring>

#include "dataset/records.h"
#include "runtime/file_name_lists.h"
#include "runtime/program_settings.h"

// ---- attribute list (names compared byte for byte; first live slot wins)
// A datablock that is null or not of kind 37 is a programming error here:
// the find and set routines stop the program with an internal-error message.
THD_ATR *THD_find_atr(THD_DATABLOCK *blk, const char *name);
THD_ATR *THD_find_float_atr(THD_DATABLOCK *blk, const char *name);
THD_ATR *THD_find_int_atr(THD_DATABLOCK *blk, const char *name);
THD_ATR *THD_find_char_atr(THD_DATABLOCK *blk, const char *name);
#define THD_find_string_atr THD_find_char_atr

// Adds or replaces; the values are copied (a string's last byte becomes NUL).
void THD_set_atr(THD_DATABLOCK *blk, const char *name, int atype, int acount, const void *ar);
void THD_set_float_atr(THD_DATABLOCK *blk, const char *name, int n, const float *fl);
void THD_set_int_atr(THD_DATABLOCK *blk, const char *name, int n, const int *in);
void THD_set_char_atr(THD_DATABLOCK *blk, const char *name, int n, const char *str);
#define THD_set_string_atr(blk, name, str) THD_set_char_atr((blk), (name), (int)strlen(str) + 1, (str))

void THD_erase_one_atr(THD_DATABLOCK *blk, const char *name);
void THD_erase_all_atr(THD_DATABLOCK *blk);
// Independent copy owned by the caller (free with THD_free_atr); null for a
// null or erased attribute.
THD_ATR *THD_copy_atr(const THD_ATR *atr);
void THD_free_atr(THD_ATR *atr);
void THD_insert_atr(THD_DATABLOCK *blk, const THD_ATR *atr);
int THD_copy_labeltable_atr(THD_DATABLOCK *d1, THD_DATABLOCK *d2);
void THD_anonymize_dset(THD_3DIM_DATASET *dset);

// ---- string-list searches: index of the first accepted entry, or -1
int THD_sarr_find(THD_STRING_LIST *sar, const char *str, int ci);
int THD_sarr_find_from(THD_STRING_LIST *sar, const char *str, int start, int ci);
int THD_sarr_find_substring(THD_STRING_LIST *sar, const char *str, int ci);
int THD_sarr_find_substring_from(THD_STRING_LIST *sar, const char *str, int start, int ci);

// ---- header file
// Empties the list and fills it from the file (text or markup form).
// Prints nothing: a bad header leaves the list empty or partly read.
void THD_read_all_atr(const char *headername, THD_DATABLOCK *blk);
void THD_read_zarl_atr(const char *headername, THD_DATABLOCK *blk);
// Writes the list to the disk pointer's header file (to a temporary name in
// the same directory, then renamed into place). False when nothing was written.
bool THD_write_atr(THD_DATABLOCK *blk);
bool THD_write_zarlatr(THD_DATABLOCK *blk);
// Writes the text form of blk's attributes to fp; false on any write error.
bool THD_write_atr_stream(THD_DATABLOCK *blk, FILE *fp);
void THD_print_atr(THD_ATR *atr, const char *ssep, const char *spsep, char quote, int do_name);

bool THD_open_error_is_transient(void);
int THD_get_write_error_count(void);
void THD_reset_write_error_count(void);
void THD_add_write_error_count(void);
void THD_set_write_as_3D(int flag);
int THD_get_write_as_3D(void);
void THD_set_write_as_nifti(int flag);
int THD_get_write_as_nifti(void);

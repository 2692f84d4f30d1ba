// Numbered notes and the command history of a dataset, kept as escaped
// string attributes of its datablock ("NOTE_NUMBER_%03d", "NOTE_DATE_%03d",
// "NOTES_COUNT", "HISTORY_NOTE"), with the escape coding and the date,
// host, user and command-line texts. Routines taking a dataset do nothing
// for an invalid one. Returned texts are new (malloc) and freed by the caller.
#pragma once

#include "runtime/version.h"  // ORNU_VERSION_LABEL

#include "dataset/records.h"

// The version label written in front of command lines.

void THD_append_note(THD_3DIM_DATASET *dset, const char *cn);
void THD_write_note(THD_3DIM_DATASET *dset, int inote, const char *cn);
void THD_delete_note(THD_3DIM_DATASET *dset, int inote);
int THD_note_count(THD_3DIM_DATASET *dset);
char *THD_get_note_text(THD_3DIM_DATASET *dset, int inote);
char *THD_get_note_date(THD_3DIM_DATASET *dset, int inote);

void THD_append_history(THD_3DIM_DATASET *dset, const char *cn);
void THD_append_history_cmdline(const char *pname, int argc, char **argv, THD_3DIM_DATASET *dset);
// Texts up to a terminating null are joined with " ; ".
void THD_append_history_pieces(THD_3DIM_DATASET *dset, ...);
void THD_append_history_of(THD_3DIM_DATASET *old_dset, THD_3DIM_DATASET *new_dset);
char *THD_get_history(THD_3DIM_DATASET *dset);
void THD_set_history(THD_3DIM_DATASET *dset, const char *cn);
void THD_copy_history_note(THD_3DIM_DATASET *old_dset, THD_3DIM_DATASET *new_dset);

char *THD_cmdline_string(const char *pname, int argc, char **argv);
char *THD_datetime_string(void);
char *THD_hostname_string(void);
char *THD_username_string(void);
char *THD_escape_string(const char *str);
char *THD_unescape_string(const char *str);
void THD_escape_single_backslash(int flag);
char *THD_wrap_text(const char *str, int lmin, int lmax);
